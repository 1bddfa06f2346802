#pragma once
// Writes ".beff" bytes field by field for the reader's tests (the bundle's files come from
// tools/tessim_data/beff.py; these are small hand-made ones, including broken ones).
#include "Efflib/EffectImpl.h"
#include "ostrel/io/CMemoryReadFile.h"
#include <cstring>
#include <string>
#include <vector>

namespace efflib_test
{
class BeffBuilder
{
public:
    BeffBuilder& i32(int v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    BeffBuilder& f32(float f)
    {
        int v;
        std::memcpy(&v, &f, 4);
        return i32(v);
    }
    // n bytes: the text and its NUL; the empty text is a zero count.
    BeffBuilder& str(const std::string& s)
    {
        if (s.empty()) return i32(0);
        i32(static_cast<int>(s.size()) + 1);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    BeffBuilder& header(int nodes, int version = 2)
    {
        for (char c : {'b', 'e', 'f', 'f'})
            bytes.push_back(static_cast<unsigned char>(c));
        return i32(version).i32(nodes);
    }
    BeffBuilder& noKeys() { return i32(0); }
    BeffBuilder& floatKeys(std::initializer_list<std::pair<int, float>> keys)
    {
        i32(static_cast<int>(keys.size()));
        for (auto& k : keys)
            i32(k.first).f32(k.second);
        return *this;
    }
    // An emitter record after its kind word: the given leading block words and everything else empty.
    BeffBuilder& emitter(const std::string& uid, int children, std::vector<int> block = {},
                         const std::string& texture = "", int particleType = 0, int affectorCount = 0)
    {
        str(uid).i32(children);
        // Unset words: point shape, velocities turned with the emitter, endless.
        std::vector<int> words = {0, 0, 2, 0, -1, 0, 0, 0, 0, 0, 0};
        for (size_t i = 0; i < block.size() && i < words.size(); ++i)
            words[i] = block[i];
        for (int w : words)
            i32(w);
        for (int t = 0; t < 15; ++t)
            noKeys();
        i32(particleType);
        for (int w = 1; w < 16; ++w)
            i32(w == 1 ? 100 : (w == 15 ? 1 : 0));
        str(texture);
        for (int t = 0; t < 11; ++t)
            noKeys();
        return i32(affectorCount);
    }

    // The bytes as a file the reader can open (the file keeps its own copy).
    ostrel::io::IReadFile* file(const char* name = "test.beff") const
    {
        void* copy = new char[bytes.size() + 1];
        if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
        return new ostrel::io::CMemoryReadFile(copy, static_cast<ostrel::s32>(bytes.size()), name, true);
    }
    bool loadInto(EffectImpl& effect) const
    {
        ostrel::io::IReadFile* f = file();
        const bool ok = effect.LoadEffect(f);
        f->drop();
        return ok;
    }

    std::vector<unsigned char> bytes;
};
} // namespace efflib_test
