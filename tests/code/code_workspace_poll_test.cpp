#include "workspace_fixture.h"

namespace {

using PollTest = WorkspaceTest;

TEST_F(PollTest, PacesItselfByTheLastScan)
{
    const auto workspace = openWorkspace();
    const double seconds = workspace->checkoutScan().lastDuration();
    const auto expected = std::chrono::milliseconds(qint64(std::clamp(10 * seconds, 1.0, 10.0) * 1000));

    EXPECT_GT(seconds, 0);
    EXPECT_EQ(workspace->outsideChanges().pollPace(), expected);
}

TEST_F(PollTest, RescansOnlyWhileAWindowIsOnScreen)
{
    // Without a watcher's reports, only the poll can notice the new file.
    CodeWorkspace::Timing unwatched = timing();
    unwatched.watcher.watchLimit = 1;
    CodeWorkspace workspace(m_defaults, Drafts(m_drafts.path()), unwatched);
    workspace.openCheckout(checkout());
    // The watcher's report once it is ready rescans too.
    ASSERT_TRUE(waitUntil([&] {
        const CheckoutScan& scan = workspace.checkoutScan();
        return scan.watcher()->isReady() && scan.scan().has_value() && !scan.isScanning();
    }));
    ASSERT_FALSE(workspace.checkoutScan().watcher()->isComplete());
    bool onScreen = false;
    workspace.outsideChanges().isOnScreen = [&] { return onScreen; };
    write(QStringLiteral("src/deep/new.c"), "int n;\n");

    workspace.outsideChanges().pollPass();
    EXPECT_FALSE(workspace.checkoutScan().isScanning());

    onScreen = true;
    workspace.outsideChanges().pollPass();
    ASSERT_TRUE(
        waitUntil([&] { return workspace.checkoutScan().scannedFile(QStringLiteral("src/deep/new.c")).has_value(); }));
}

} // namespace
