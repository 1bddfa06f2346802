// The registry's texts and languages: one text table per language, its character substitutions, the
// check of the format texts against what their callers pass, and the five fonts of the language's script.
#include "CFont.h"
#include "CGLFont.h"
#include "Root.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ostrel;

namespace
{
// Indexed by GameLanguage, so this order must follow the enum: LoadFont treats every language up
// to LANGUAGE_IT as Latin and takes the rest, in order, as rows of kGlyphFonts.
const char* const kTextFiles[LANGUAGE_NUM] = {"en.bin", "fr.bin", "es.bin", "de.bin",
                                              "it.bin", "jp.bin", "sc.bin", "ko.bin"};
// Text files are a few tens of kilobytes.
const size_t kMaxTextFileSize = 4 * 1024 * 1024;

// Per-language values read only by LoadFont. The small spacing serves slot 0 and slot 1 (one lower
// for slot 1 in the Latin languages), and the large spacing serves slot 2.
const int kSmallCharSpace[LANGUAGE_NUM] = {-1, -1, -1, -1, -1, -1, 0, 0};
const int kLargeCharSpace[LANGUAGE_NUM] = {-1, -1, -1, -1, -1, 0, 0, 0};
// Used only for the three glyph scripts; the Latin fonts take fixed line spacings.
const int kSmallLineSpace[LANGUAGE_NUM] = {3, 3, 3, 3, 2, -4, -1, -1};
// These three apply only to glyph fonts: the first two go to the slot 1 font's constructor, and
// kLargeOffsetY goes to slot 2.
const int kSrcOffsetY_Mid[LANGUAGE_NUM] = {0, 0, 0, 0, 0, 1, 0, 1};
const int kMiddleOriginX[LANGUAGE_NUM] = {0, 0, 0, 0, 0, 1, 0, 0};
const int kLargeOffsetY[LANGUAGE_NUM] = {0, 0, 0, 0, 0, 0, 0, 2};

// Base names of the five Latin slots; LoadFont appends ".bsprite" and ".tga" to each.
const char* const kLatinFonts[Root::FONT_NUM] = {"font08", "font07", "font09", "font08_small",
                                                 "font08_small_02"};
// Japanese, Chinese, Korean; Chinese borrows the Korean orange and mini fonts.
const char* const kGlyphFonts[3][Root::FONT_NUM] = {
    {"font_jp_small", "font_jp_middle", "font_jp_large", "font_jp_orange", "font_jp_mini"},
    {"font_cn_small", "font_cn_middle", "font_cn_large", "font_kr_orange", "font_kr_mini"},
    {"font_kr_small", "font_kr_middle", "font_kr_large", "font_kr_orange", "font_kr_mini"}};

struct SRemap
{
    unsigned short from, to;
};
// Must stay sorted by ascending from. CharRemap finds entries by binary search over indices 0 to
// 12, so an entry out of order, or a fourteenth one, would never be found.
const SRemap kFrenchMap[13] = {{0x00C0, 0x0041}, {0x00C2, 0x0041}, {0x00C7, 0x0043}, {0x00C8, 0x0045},
                               {0x00C9, 0x0045}, {0x00CA, 0x0045}, {0x00CB, 0x0045}, {0x00CE, 0x0049},
                               {0x00CF, 0x0049}, {0x00D4, 0x004F}, {0x00D9, 0x0055}, {0x00DB, 0x0055},
                               {0x2019, 0x015F}};

// The texts that callers format, with the arguments they pass: s a UTF-16 text, i an int. A translation
// whose conversions ask for more or other arguments would make the formatter read what was never passed.
struct SFormatText
{
    // Index into the loaded text table.
    int id;
    // One letter per argument, 's' or 'i', in the order the caller passes them, as checkFormat
    // classifies conversions.
    const char* arguments;
};
// Only these ids are checked, and only when the loaded table holds that many texts.
const SFormatText kFormatTexts[] = {{30, "i"},   {234, "s"},  {270, "i"}, {291, "s"}, {294, "s"},
                                    {392, "i"},  {394, "s"},  {395, "i"}, {396, "s"}, {398, "i"},
                                    {399, "ii"}, {400, "ss"}, {401, "i"}, {420, "s"}};

// Walks a format as the formatter does and cuts it at the first conversion that does not take the next
// argument the callers pass. True when the text was left as it was.
bool checkFormat(unsigned short* text, const char* arguments)
{
    // Arguments the conversions so far have consumed, which is also the index of the next expected
    // letter in arguments.
    size_t used = 0;
    for (unsigned short* p = text; *p; ++p)
    {
        if (*p != '%') continue;
        unsigned short* start = p;
        // After a trailing '%', p points at the terminator, which none of the tests below accept,
        // so the switch's default returns before the loop could step past the end.
        ++p;
        // "%%" is a literal percent: the loop's ++p then steps over the second '%', so it never
        // starts a conversion.
        if (*p == '%') continue;
        // The flag, width digits and length letter are skipped in the same order _sprintf parses
        // them, so both stop on the same conversion letter; the two must change together.
        if (*p == '0') ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == 'l' || *p == 'L') ++p;
        char kind = 0;
        switch (*p)
        {
        case 's':
        case 'S':
            kind = 's';
            break;
        case 'c':
        case 'C':
        case 'd':
        case 'D':
        case 'u':
        case 'U':
        case 'x':
        case 'X':
            kind = 'i';
            break;
        default:
            // Any other letter ends the formatter's output: nothing after it is read.
            return true;
        }
        // Example with arguments "ii": in "%d of %s" the %d matches and used becomes 1, then %s
        // gives kind 's' against 'i'. The '%' is overwritten with 0 and the text reads "%d of ". A
        // third conversion with "ii" fails the length test in the same way.
        if (used >= std::strlen(arguments) || arguments[used] != kind)
        {
            *start = 0;
            return false;
        }
        ++used;
    }
    return true;
}

// Writable fallback for every missing text. GetString clears it before each return because callers
// receive a non-const pointer.
unsigned short s_empty[1] = {0};
} // namespace

// Returns pointers into the loaded buffer, valid until the next FreeText or load. A bad id or no
// table logs once per loaded table, since LoadTextFromMemory clears the flag, and yields an empty
// text, never null.
unsigned short* Root::GetString(int id)
{
    if (m_pStrings && id >= 0 && id < m_nStringCount) return m_pStrings[id];
    if (!m_bMissingTextReported)
    {
        char text[96];
        std::snprintf(text, sizeof text, "Text %d is not in the text table (%d texts)", id,
                      m_pStrings ? m_nStringCount : 0);
        os::Printer::log(text, ELL_ERROR);
        m_bMissingTextReported = true;
    }
    s_empty[0] = 0;
    return s_empty;
}

// Every text pointer points into m_pTextBuffer, so these two arrays are all there is to free.
// Nulling both sends GetString to its fallback and makes a second call harmless. m_nStringCount is
// kept and is read only while m_pStrings is set.
void Root::FreeText()
{
    delete[] m_pStrings;
    delete[] m_pTextBuffer;
    m_pStrings = nullptr;
    m_pTextBuffer = nullptr;
}

// Reads the language's file whole and hands it to LoadTextFromMemory. A bad language, a missing
// device, file system or file, or a failed read returns before the table is touched; LoadLanguage
// has freed it by then, so every text reads as empty.
void Root::LoadText(GameLanguage language)
{
    if (language < 0 || language >= LANGUAGE_NUM) return;
    const char* name = kTextFiles[language];
    io::IReadFile* file = nullptr;
    if (m_pDevice && m_pDevice->getFileSystem()) file = m_pDevice->getFileSystem()->createAndOpenFile(name);
    if (!file)
    {
        os::Printer::log("Text table missing", name, ELL_ERROR);
        return;
    }
    const s32 size = file->getSize();
    std::vector<unsigned char> bytes;
    // A negative size, or one over kMaxTextFileSize, is refused before anything is allocated. An
    // empty file reads nothing and is then refused by LoadTextFromMemory, which needs the two
    // count bytes.
    bool ok = size >= 0 && static_cast<size_t>(size) <= kMaxTextFileSize;
    if (ok)
    {
        bytes.resize(static_cast<size_t>(size));
        ok = size == 0 || file->read(bytes.data(), static_cast<u32>(size)) == size;
    }
    // Released on every path once the bytes are copied.
    file->drop();
    if (!ok)
    {
        os::Printer::log("Text table unreadable", name, ELL_ERROR);
        return;
    }
    if (!LoadTextFromMemory(bytes.data(), bytes.size(), language))
        os::Printer::log("Text table refused", name, ELL_ERROR);
}

// Layout: a big-endian 16-bit count, then little-endian UTF-16 units, each text ended by a 0 unit.
// Example: bytes 00 02 41 00 00 00 42 00 00 00 give count 2 and the texts {0x0041} and {0x0042}.
// The old table is freed first, so a refused buffer leaves none. Only the size checks return
// false; a short table or cut formats are logged and accepted.
bool Root::LoadTextFromMemory(const unsigned char* data, size_t size, GameLanguage language)
{
    FreeText();
    if (!data || size < 2 || size > kMaxTextFileSize || (size - 2) % 2 != 0)
    {
        os::Printer::log("Text table refused: no count or an odd number of bytes", ELL_ERROR);
        return false;
    }
    // Up to 65535, taken as is; texts beyond the data get the empty tail.
    const int count = (data[0] << 8) | data[1];
    const size_t units = (size - 2) / 2;
    // One unit more than the file holds: a last text without its terminator still ends, and texts the
    // file lacks point at it.
    m_pTextBuffer = new unsigned short[units + 1];
    for (size_t i = 0; i < units; ++i)
        m_pTextBuffer[i] = static_cast<unsigned short>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    m_pTextBuffer[units] = 0;
    m_nStringCount = count;
    // At least one pointer, so the array exists even for a count of 0.
    m_pStrings = new unsigned short*[count > 0 ? count : 1];
    size_t at = 0;
    bool short_ = false;
    for (int k = 0; k < count; ++k)
    {
        if (at >= units)
        {
            short_ = true;
            m_pStrings[k] = m_pTextBuffer + units;
            continue;
        }
        m_pStrings[k] = m_pTextBuffer + at;
        // Stops at a terminator or at the end of the data. The ++at after it steps past the
        // terminator, or to units + 1, which the next text's test catches.
        while (at < units && m_pTextBuffer[at])
            ++at;
        ++at;
    }
    if (short_)
        os::Printer::log("Text table holds fewer texts than its count; the rest are empty", ELL_ERROR);
    // A new table may report one missing text again.
    m_bMissingTextReported = false;
    // Substitutions run first, so the format check sees the texts as they will be formatted.
    CharRemap(language);
    for (const SFormatText& f : kFormatTexts)
        if (f.id < count && !checkFormat(m_pStrings[f.id], f.arguments))
        {
            char text[96];
            std::snprintf(text, sizeof text, "Text %d asks for other values than it is given; cut short",
                          f.id);
            os::Printer::log(text, ELL_ERROR);
        }
    return true;
}

// Rewrites every text in place, unit by unit, for English and French only; every other language is
// left unchanged. Texts the table lacked point at the empty tail and end at once.
void Root::CharRemap(GameLanguage language)
{
    if (!m_pStrings) return;
    for (int k = 0; k < m_nStringCount; ++k)
        for (unsigned short* p = m_pStrings[k]; *p; ++p)
        {
            if (language == LANGUAGE_EN)
            {
                if (*p == 0x2019) *p = 0x0027;
            }
            else if (language == LANGUAGE_FR)
            {
                // 0 to 12 spans the 13 entries; a unit with no entry stays as it is.
                int lo = 0, hi = 12;
                while (lo <= hi)
                {
                    const int mid = (lo + hi) / 2;
                    if (kFrenchMap[mid].from == *p)
                    {
                        *p = kFrenchMap[mid].to;
                        break;
                    }
                    if (kFrenchMap[mid].from < *p)
                        lo = mid + 1;
                    else
                        hi = mid - 1;
                }
            }
        }
}

// Deletes the fonts and nulls their slots, so a repeat call, or LoadFont after it, is harmless.
void Root::FreeFont()
{
    for (CFont*& font : m_pFonts)
    {
        delete font;
        font = nullptr;
    }
}

// Rebuilds every slot. Languages up to LANGUAGE_IT load sprite fonts from kLatinFonts. The others
// wrap a CCustomFont from their kGlyphFonts row in a CFont. Both branches fill all FONT_NUM slots,
// so the lines after may use m_pFonts[0] and every other slot.
void Root::LoadFont(GameLanguage language)
{
    if (language < 0 || language >= LANGUAGE_NUM) return;
    FreeFont();
    if (language <= LANGUAGE_IT)
    {
        const int charSpacing[FONT_NUM] = {kSmallCharSpace[language], kSmallCharSpace[language] - 1,
                                           kLargeCharSpace[language], 0, 0};
        const int lineSpacing[FONT_NUM] = {3, 3, 6, 1, 1};
        for (int slot = 0; slot < FONT_NUM; ++slot)
        {
            CFont* font = new CFont();
            const std::string base = kLatinFonts[slot];
            font->Load((base + ".bsprite").c_str(), (base + ".tga").c_str());
            font->SetCharSpacing(charSpacing[slot]);
            font->SetLineSpacing(lineSpacing[slot]);
            m_pFonts[slot] = font;
        }
    }
    else
    {
        // 0, 1 or 2 for Japanese, Chinese and Korean when they follow LANGUAGE_JP in that order,
        // as kTextFiles has them; it picks the row of kGlyphFonts.
        const int script = language - LANGUAGE_JP;
        const int charSpacing[FONT_NUM] = {kSmallCharSpace[language], kSmallCharSpace[language],
                                           kLargeCharSpace[language], 0, 1};
        const int lineSpacing[FONT_NUM] = {kSmallLineSpace[language], kSmallLineSpace[language], 3, 1, 1};
        for (int slot = 0; slot < FONT_NUM; ++slot)
        {
            // Only slot 1 gets the per-language origin and source offset, only Chinese outlines
            // slot 0, and slot 2 takes kLargeOffsetY.
            CCustomFont* glyphs = slot == 1
                                      ? new CCustomFont(kMiddleOriginX[language], kSrcOffsetY_Mid[language])
                                      : new CCustomFont(0, 0);
            if (slot == 0 && language == LANGUAGE_SC) glyphs->m_bOutline = true;
            if (slot == 2) glyphs->m_nOffsetY = kLargeOffsetY[language];
            glyphs->LoadFont(kGlyphFonts[script][slot]);
            CFont* font = new CFont();
            font->m_pGLFont = glyphs;
            font->SetCharSpacing(charSpacing[slot]);
            font->SetLineSpacing(lineSpacing[slot]);
            m_pFonts[slot] = font;
        }
    }
    // The same space width for slot 0 in every language, set after all fonts exist.
    m_pFonts[0]->m_nSpaceWidth = 7;
    // Chinese may break before any ideograph. Korean, like the Latin languages, puts spaces between its
    // words and breaks only there: a break before any syllable would split its words.
    const bool breakNonAscii = language == LANGUAGE_SC;
    for (CFont* font : m_pFonts)
        font->m_bBreakNonAscii = breakNonAscii;
}

// Asking for the current language does nothing, so a table cannot be reloaded this way. Between
// two Latin languages the fonts are kept: kSmallCharSpace and kLargeCharSpace hold -1 for EN to
// IT, so LoadFont would rebuild identical fonts.
void Root::LoadLanguage(GameLanguage language)
{
    if (language == m_eLanguage) return;
    if (language < 0 || language >= LANGUAGE_NUM)
    {
        os::Printer::log("Unknown language asked for; the current one stays", ELL_ERROR);
        return;
    }
    FreeText();
    LoadText(language);
    // Fonts load for the first language, when leaving a glyph script and when entering one.
    if (m_eLanguage == LANGUAGE_NONE || m_eLanguage > LANGUAGE_IT || language > LANGUAGE_IT)
        LoadFont(language);
    // Set whether or not the text table loaded.
    m_eLanguage = language;
}
