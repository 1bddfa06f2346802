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

::testing::Environment* const g_pieceTables = ::testing::AddGlobalTestEnvironment(new PieceTablesEnvironment);
} // namespace
