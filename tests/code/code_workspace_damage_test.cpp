#include "workspace_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using DamageTest = WorkspaceTest;

// A repository damaged under an open checkout is said in the workspace's
// problem while the last good scan stays shown, and the sentence goes once
// the repository reads again.
TEST_F(DamageTest, ADamagedHeadIsSaidAndTheSentenceGoesOnceItReadsAgain)
{
    const auto workspace = openWorkspace();
    write(u".git/HEAD"_s, "ref: HEAD\n");
    workspace->checkoutScan().rescan();
    ASSERT_TRUE(waitUntil([&] { return workspace->problem().has_value(); }));
    EXPECT_EQ(*workspace->problem(), u"Could not read the repository: HEAD names neither a commit nor a branch."_s);
    EXPECT_TRUE(workspace->checkoutScan().scan().has_value());

    write(u".git/HEAD"_s, "ref: refs/heads/main\n");
    workspace->checkoutScan().rescan();
    ASSERT_TRUE(waitUntil([&] { return !workspace->problem().has_value(); }));
    EXPECT_FALSE(workspace->checkoutScan().failure().has_value());
}

} // namespace
