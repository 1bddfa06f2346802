// The text table reader on arbitrary bytes: every text of an accepted table ends inside the table, and
// ids outside it give an empty text.
#include "Root.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    Root* root = new Root();
    const GameLanguage language = static_cast<GameLanguage>(size % LANGUAGE_NUM);
    if (root->LoadTextFromMemory(data, size, language))
    {
        const size_t units = (size - 2) / 2;
        for (int id = -1; id <= root->m_nStringCount; ++id)
        {
            const unsigned short* text = root->GetString(id);
            if (!text) std::abort();
            if (id >= 0 && id < root->m_nStringCount)
            {
                const ptrdiff_t at = text - root->m_pTextBuffer;
                if (at < 0 || static_cast<size_t>(at) > units) std::abort();
                size_t n = 0;
                while (text[n])
                    ++n;
                if (static_cast<size_t>(at) + n > units) std::abort();
            }
            else if (text[0] != 0)
                std::abort();
        }
    }
    root->FreeText();
    delete root;
    return 0;
}
