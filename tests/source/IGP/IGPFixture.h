/*
 * Gives each test fresh scratch folders for the bundle, Documents and scripts, and resets the
 * catalogue's static state both before and after the test so no pack index, picture or string
 * table carries over between tests. Tests make their catalogue files by calling runWriter, which
 * runs python with the bundle's catalogue writer importable. Those files must exist before
 * anything reads the pack index. idleCatalogue then builds a catalogue object over the same two
 * folders.
 */
#pragma once
// The catalogue's tests: a scratch bundle and Documents folder, files written by the bundle's own catalogue
// writer (tools/tessim_data/igp.py), and a catalogue object over them.
#include "IGP.h"
#include "IGPResource.h"
#include "IGPUtil.h"
#include "TestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace igp_test
{
// Frees the pack index, shared pictures and string table, then restores the language, locale, game
// code and version. Those values are what the link tests expect, for example from=TSSM and
// ver=1.4.0. snprintf cuts each value to its buffer size.
inline void ResetCatalogueStatics()
{
    IGPGame::FreePackIndex();
    IGP::ReleaseSharedPictures();
    IGPcStr::Free();
    std::snprintf(IGP::s_igpDataLang, sizeof(IGP::s_igpDataLang), "EN");
    std::snprintf(IGP::s_igpDataLocale, sizeof(IGP::s_igpDataLocale), "US");
    std::snprintf(IGP::s_igpDataGame, sizeof(IGP::s_igpDataGame), "TSSM");
    std::snprintf(IGP::s_igpDataVersion, sizeof(IGP::s_igpDataVersion), "1.4.0");
    IGP::s_igpDataLangs = 6;
}

class CatalogueFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCatalogueStatics();
        // The folders must be set after the reset and before any test body reads a file.
        IGPSetFolders(bundle.path(), docs.path());
    }
    void TearDown() override
    {
        ResetCatalogueStatics();
        // Empty folder paths leave no folder of this test in use once its temporary directories
        // are removed.
        IGPSetFolders("", "");
    }

    // Runs python with the catalogue writer importable; `body` may use igp, `bundle(name)` and `docs(name)`.
    void runWriter(const std::string& body)
    {
        // The body is appended after the helper definitions, so its python lines must start at
        // column zero. bundle() and docs() join a name to the folder passed as the first or second
        // argument, and put() writes raw bytes.
        const std::string script = "import sys\n"
                                   "sys.path.insert(0, '" TESSIM_SOURCE_DIR "/tools')\n"
                                   "from tessim_data import igp\n"
                                   "def bundle(name):\n"
                                   "    return sys.argv[1] + '/' + name\n"
                                   "def docs(name):\n"
                                   "    return sys.argv[2] + '/' + name\n"
                                   "def put(path, data):\n"
                                   "    open(path, 'wb').write(data)\n" +
                                   body;
        // ASSERT in a void helper returns only from runWriter, and the calling test goes on after
        // the failure is recorded.
        ASSERT_TRUE(tessim_test::writeAll(scripts.file("make.py"), script.data(), script.size()));
        const std::string command = tessim_test::pythonCommand() + " " + scripts.file("make.py") + " " +
                                    bundle.path() + " " + docs.path();
        // A non-zero exit from python, such as an exception in the body, fails here and prints the
        // full command.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void write(const std::string& path, const std::string& bytes)
    {
        ASSERT_TRUE(tessim_test::writeAll(path, bytes.data(), bytes.size()));
    }
    std::string read(const std::string& path)
    {
        const std::vector<unsigned char> b = tessim_test::readAll(path);
        return std::string(b.begin(), b.end());
    }
    // A file that exists but cannot be opened for reading counts as absent.
    bool exists(const std::string& path) { return std::ifstream(path).good(); }

    // A catalogue that did not start (no install-date file): its readers work, nothing of GL is touched.
    std::unique_ptr<IGP> idleCatalogue(int language = 0)
    {
        IGPEnvironment env;
        env.bundleDir = bundle.path();
        env.documentsDir = docs.path();
        env.country = "US";
        auto igp = std::make_unique<IGP>(env, language);
        return igp;
    }

    tessim_test::TempDir bundle;
    tessim_test::TempDir docs;
    // Scripts and generated pictures live apart from bundle and docs, so the catalogue never sees
    // them as data.
    tessim_test::TempDir scripts;
};
} // namespace igp_test
