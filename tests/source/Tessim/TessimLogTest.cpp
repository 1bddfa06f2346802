// The debug log is the player's own file: created owner-only, and an older one readable by others is
// closed to them when the log starts anew.
#include "TessimLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(TessimLog, TheLogIsReadableByItsOwnerOnly)
{
    tessim_test::TempDir dir;
    const mode_t previous = umask(022);
    SetTessimLogFolder(dir.path().c_str());
    CloseTessimLog();
    TessimLog("first run\n");
    CloseTessimLog();
    struct stat fresh, older;
    const bool made = stat(dir.file("Tessim.log").c_str(), &fresh) == 0;
    chmod(dir.file("Tessim.log").c_str(), 0644);
    TessimLog("second run\n");
    CloseTessimLog();
    const bool again = stat(dir.file("Tessim.log").c_str(), &older) == 0;
    SetTessimLogFolder(nullptr);
    umask(previous);
    ASSERT_TRUE(made && again);
    EXPECT_EQ(fresh.st_mode & 0777, 0600u);
    EXPECT_EQ(older.st_mode & 0777, 0600u);
    const std::vector<unsigned char> bytes = tessim_test::readAll(dir.file("Tessim.log"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second run\n");
}
