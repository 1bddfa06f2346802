// Figures for the engine's core runtime: scratch heap against the general heap, interned-name
// lookups, matrix inversion and the random generator.
#include "BenchHarness.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/core/SSharedString.h"
#include "ostrel/os/Timer.h"
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using bench::measure;

// Every measured lambda adds into this volatile, so each allocation, lookup or inverse yields a
// stored result.
volatile unsigned g_sink;
} // namespace

int main()
{
    using namespace ostrel;
    // The runtime is initialised before any scratch-heap or shared-string use, and ostrel::exit at
    // the end comes after the last handle is released.
    ostrel::init();
    const int n = 2000000;

    measure("scratch heap alloc+release 256 B", n,
            [](int)
            {
                // The first byte is written and read back, so each block is actually touched
                // before it is released.
                void* p = core::allocProcessBuffer(256);
                static_cast<char*>(p)[0] = 1;
                g_sink = g_sink + static_cast<unsigned char*>(p)[0];
                core::releaseProcessBuffer(p);
            });
    measure("scratch heap 3 nested, released in order", n / 2,
            [](int)
            {
                // The three blocks are released in the order they were allocated (a, b, c), not in
                // reverse, as the label says.
                void* a = core::allocProcessBuffer(64);
                void* b = core::allocProcessBuffer(512);
                void* c = core::allocProcessBuffer(32);
                core::releaseProcessBuffer(a);
                core::releaseProcessBuffer(b);
                core::releaseProcessBuffer(c);
            });
    // The plain heap runs the same 256-byte alloc, touch and free as the first figure, for direct
    // comparison.
    measure("global new[]+delete[] 256 B", n,
            [](int)
            {
                char* p = new char[256];
                p[0] = 1;
                g_sink = g_sink + static_cast<unsigned char>(p[0]);
                delete[] p;
            });

    // texts keeps the 1,000 strings alive, and names holds one handle for each of them, so every
    // text is already interned before timing.
    std::vector<core::SSharedString> names;
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i)
    {
        texts.push_back("MaterialParameter" + std::to_string(i));
        names.emplace_back(texts.back().c_str());
    }
    measure("shared string handle of an interned text", n,
            [&](int i)
            {
                // i % 1000 cycles through the texts. Each pass builds a handle from an already
                // interned text and compares it with the stored one.
                core::SSharedString s(texts[i % 1000].c_str());
                g_sink = g_sink + (s == names[i % 1000]);
            });
    measure("shared string lookup without insertion", n,
            [&](int i)
            {
                // get is called with false, as the label "without insertion" describes. Only
                // non-null results are counted.
                g_sink = g_sink + (core::detail::SSharedStringHeapEntry::SData::get(texts[i % 1000].c_str(),
                                                                                    false) != nullptr);
            });

    core::matrix4 m;
    m.setRotationRadians(core::vector3df(0.3f, 0.2f, 0.1f));
    m.setTranslation(core::vector3df(1, 2, 3));
    measure("CMatrix4::getInverse (general)", n,
            [&](int i)
            {
                core::matrix4 out(core::matrix4::EM4CONST_NOTHING);
                // m[15] switches between 1 and 1.001 with the parity of i, so consecutive calls
                // invert different matrices.
                m[15] = 1.0f + static_cast<float>(i & 1) * 1e-3f;
                g_sink = g_sink + static_cast<unsigned>(m.getInverse(out)) +
                         static_cast<unsigned>(out.M[0] > 0.0f);
            });
    measure("Randomizer::rand", n,
            [](int) { g_sink = g_sink + static_cast<unsigned>(os::Randomizer::rand()); });

    // The handles are cleared while the runtime is still up, before ostrel::exit.
    names.clear();
    ostrel::exit();
    return 0;
}
