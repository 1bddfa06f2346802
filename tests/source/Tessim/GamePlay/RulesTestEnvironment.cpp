// The piece tables are built once for the whole test binary, as the application does at start-up.
#include "GameDefine.h"
#include <gtest/gtest.h>

namespace
{
class PieceTablesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitPieceData(); }
    void TearDown() override { ReleasePieceData(); }
};

// A test that runs the whole application ends with the application's destructor, which frees the tables as it
// does at exit; the rule tests after it in the same binary still need them.
class PieceTablesRestorer : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!IsPieceDataReady()) InitPieceData();
    }
};

::testing::Environment* const g_pieceTables = ::testing::AddGlobalTestEnvironment(new PieceTablesEnvironment);

struct RestorerInstaller
{
    RestorerInstaller() { ::testing::UnitTest::GetInstance()->listeners().Append(new PieceTablesRestorer); }
} g_restorerInstaller;
} // namespace
