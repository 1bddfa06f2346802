// Everything the overlay's code asks of its data is in the bundle the build made: the list of what is asked
// lives in assets/overlay/required.txt, so each screen adds its packs, frames and texts there.
#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "System/OrvaneResFile.h"
#include "System/OrvaneStream.h"
#include "System/StringManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using namespace orvane;

namespace
{
// Splits on any of the separator characters and skips runs of them, so no field is ever empty;
// "pack\t a  b" with "\t " gives {"pack", "a", "b"}, and a line of only separators gives an empty
// vector.
std::vector<std::string> Split(const std::string& s, const char* separators)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < s.size())
    {
        const size_t from = s.find_first_not_of(separators, at);
        if (from == std::string::npos) break;
        const size_t to = s.find_first_of(separators, from);
        out.push_back(s.substr(from, to == std::string::npos ? std::string::npos : to - from));
        at = to == std::string::npos ? s.size() : to;
    }
    return out;
}

// "12" or "195-207" as the numbers it names.
std::vector<int> Range(const std::string& item)
{
    // "195-207" finds the dash at 3, reads 195 and 207 and yields 13 numbers; with no dash,
    // substr(0, npos) is the whole item, so first equals last; a range written high to low yields
    // nothing; text that is not a number makes std::stoi throw, which fails the test.
    const size_t dash = item.find('-');
    const int first = std::stoi(item.substr(0, dash));
    const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

class OrvaneBundleData : public ::testing::Test
{
protected:
    // The trailing slash matters because the "file" and "picture" lines join this path directly
    // with a bundle-relative name.
    void SetUp() override { g_ovnResourcePath = std::string(TESSIM_BUNDLE_DIR) + "/"; }
    // Both globals are reset so that the next test starts with neither this bundle's path nor a
    // resource manager set.
    void TearDown() override
    {
        SetResourceManager(nullptr);
        g_ovnResourcePath.clear();
    }
    // The record's bytes, read through the pack as the overlay reads it.
    static bool ReadRecord(const std::string& pack, const std::string& name, std::vector<unsigned char>& out)
    {
        COrvaneResFile file;
        if (!file.Open(pack.c_str())) return false;
        void* entry = file.FindRecord(name.c_str());
        if (!entry) return false;
        // A record that is missing is rejected before this line, and one whose size reads as zero
        // is rejected on the next line, so an empty record counts as absent.
        out.assign(file.GetRecordSize(entry), 0);
        if (out.empty()) return false;
        std::fill(out.begin(), out.end(), 0xA5);
        file.ReadRecord(entry, out.data(), static_cast<unsigned>(out.size()));
        // A record that did not read leaves the fill; a real record of this length never ends in it twice.
        return !(out.size() >= 2 && out[out.size() - 1] == 0xA5 && out[out.size() - 2] == 0xA5);
    }
    // Keyed by the description name (field 2 of a "sheet" line) and kept across loop turns, so the
    // "glyphs" and "frames" lines can look back at sheets loaded on earlier lines; a second sheet
    // line with the same name replaces the first.
    std::map<std::string, std::unique_ptr<COrvaneASprite>> sheets;
};
} // namespace

TEST_F(OrvaneBundleData, HoldsEverythingTheOverlayAsksFor)
{
    std::ifstream list(TESSIM_SOURCE_DIR "/assets/overlay/required.txt");
    ASSERT_TRUE(list) << "assets/overlay/required.txt";
    StringManager strings;
    bool stringsLoaded = false;
    int checked = 0;
    std::string line;
    // The number counts every line, comments and blanks included, so the trace names the real line
    // of required.txt.
    for (int number = 1; std::getline(list, line); ++number)
    {
        // Only empty lines and lines starting with '#' are skipped; a line of spaces splits into
        // nothing and stops the test at the size check.
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, "\t ");
        SCOPED_TRACE("required.txt:" + std::to_string(number) + ": " + line);
        // Every kind needs a name and at least one more field; this ASSERT ends the whole test at
        // the first short line.
        ASSERT_GE(f.size(), 2u);
        ++checked;
        const std::string& kind = f[0];
        if (kind == "pack")
        {
            for (size_t i = 2; i < f.size(); ++i)
            {
                std::vector<unsigned char> bytes;
                EXPECT_TRUE(ReadRecord(f[1], f[i], bytes)) << f[1] << " lacks " << f[i];
            }
        }
        else if (kind == "file")
        {
            EXPECT_FALSE(tessim_test::readAll(g_ovnResourcePath + f[1]).empty()) << f[1];
        }
        else if (kind == "picture")
        {
            ASSERT_EQ(f.size(), 3u);
            const std::vector<unsigned char> bytes = tessim_test::readAll(g_ovnResourcePath + f[1]);
            const size_t skip = std::stoul(f[2]);
            ASSERT_GT(bytes.size(), skip) << f[1];
            int side = 0;
            EXPECT_FALSE(DecodePictureForTexture(reinterpret_cast<const char*>(bytes.data()) + skip,
                                                 static_cast<int>(bytes.size() - skip), side)
                             .empty())
                << f[1] << " after " << skip << " bytes is no picture";
        }
        else if (kind == "sheet")
        {
            ASSERT_EQ(f.size(), 4u);
            std::vector<unsigned char> description, image;
            // Both records come from the same pack, with the extensions added here, so the line
            // gives bare names.
            ASSERT_TRUE(ReadRecord(f[1], f[2] + ".bsprite", description)) << f[2];
            ASSERT_TRUE(ReadRecord(f[1], f[3] + ".gtx", image)) << f[3];
            std::unique_ptr<COrvaneASprite> sheet(new COrvaneASprite);
            EXPECT_TRUE(sheet->Load(description.data(), static_cast<int>(description.size()), 0)) << f[2];
            COrvaneMemoryStream stream(image.data(), static_cast<int>(image.size()), false);
            GtxTexture texture;
            EXPECT_TRUE(ReadGtx(stream, false, texture)) << f[3];
            // Every module lies inside the picture it draws from.
            for (int m = 0; m < sheet->GetModuleCount(); ++m)
            {
                EXPECT_LE(sheet->GetModuleX(m) + sheet->GetModuleWidth(m), texture.width)
                    << f[2] << " module " << m;
                EXPECT_LE(sheet->GetModuleY(m) + sheet->GetModuleHeight(m), texture.height)
                    << f[2] << " module " << m;
                EXPECT_GE(sheet->GetModuleY(m), 0);
            }
            // The sheet is stored even when the checks above failed, so later lines still find it.
            sheets[f[2]] = std::move(sheet);
        }
        else if (kind == "glyphs" || kind == "frames")
        {
            ASSERT_TRUE(sheets.count(f[1])) << "a sheet line for " << f[1] << " must come first";
            const COrvaneASprite& sheet = *sheets[f[1]];
            if (kind == "glyphs")
            {
                // "glyphs <sheet> <frame> <count>": only the first count modules of the frame are
                // checked, and the frame may hold more.
                ASSERT_EQ(f.size(), 4u);
                const int frame = std::stoi(f[2]);
                const int count = std::stoi(f[3]);
                ASSERT_GE(sheet.GetFrameModuleCount(frame), count) << f[1];
                for (int i = 0; i < count; ++i)
                {
                    EXPECT_GT(sheet.GetFrameModuleWidth(frame, i), 0) << f[1] << " glyph " << i;
                    EXPECT_GT(sheet.GetFrameModuleHeight(frame, i), 0) << f[1] << " glyph " << i;
                }
                continue;
            }
            // "frames <sheet> <frame or range>...": "frames font 3 10-12" checks frames 3, 10, 11
            // and 12; a frame with no modules leaves paints false and fails.
            for (size_t i = 2; i < f.size(); ++i)
                for (int frame : Range(f[i]))
                {
                    bool paints = false;
                    for (int k = 0; k < sheet.GetFrameModuleCount(frame); ++k)
                        paints = paints || (sheet.GetFrameModuleWidth(frame, k) > 0 &&
                                            sheet.GetFrameModuleHeight(frame, k) > 0);
                    EXPECT_TRUE(paints) << f[1] << " frame " << frame << " is missing or paints nothing";
                }
        }
        else if (kind == "text")
        {
            // The strings are loaded on the first text line only; the manager and pack are local
            // to this block, so the global manager is set back to null before they go out of
            // scope.
            if (!stringsLoaded)
            {
                COrvaneResourceManager manager;
                COrvaneResFile pack;
                ASSERT_TRUE(pack.Open("ovn_str.pak"));
                manager.AddResFile(&pack);
                SetResourceManager(&manager);
                EXPECT_EQ(strings.load(), 0);
                SetResourceManager(nullptr);
                stringsLoaded = true;
            }
            // "text <id or range>...": every id needs, in each language from 0 to
            // kOvnLanguageCount - 1, text that is neither empty nor "?".
            for (size_t i = 1; i < f.size(); ++i)
                for (int id : Range(f[i]))
                    for (int language = 0; language < kOvnLanguageCount; ++language)
                    {
                        const std::string text = strings.get(id, language);
                        EXPECT_FALSE(text.empty() || text == "?")
                            << "text " << id << " of language " << language << " ("
                            << OvnLanguagePrefix(language) << ")";
                    }
        }
        else
            ADD_FAILURE() << "unknown line kind " << kind;
    }
    // Catches a list made only of comments and blanks, which would otherwise pass without checking
    // anything.
    EXPECT_GT(checked, 0);
}

TEST_F(OrvaneBundleData, TextsAreUtf8WithLineBreaks)
{
    COrvaneResourceManager manager;
    COrvaneResFile pack;
    ASSERT_TRUE(pack.Open("ovn_str.pak"));
    manager.AddResFile(&pack);
    SetResourceManager(&manager);
    StringManager strings;
    // Unlike the text lines above, a failed load stops this test, since every check below reads
    // loaded strings.
    ASSERT_EQ(strings.load(), 0);
    SetResourceManager(nullptr);
    EXPECT_STREQ(strings.get(0, 2), "Zur\xC3\xBC"
                                    "ck"); // German, u with diaeresis in UTF-8
    // In text 136 of language 0, each '|' must come out as '\n'.
    const std::string error = strings.get(136, 0);
    EXPECT_NE(error.find('\n'), std::string::npos); // '|' became a line break
    EXPECT_EQ(error.find('|'), std::string::npos);
    EXPECT_STREQ(strings.get(0, 1), strings.get(0, 0)); // the overlay's Japanese setting reads English
}
