#include "app/single_instance_guard.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SingleInstanceGuardTest : public testing::Test {
protected:
    QString socketPath() const { return dir.filePath(QStringLiteral("tavrin/instance")); }
    QTemporaryDir dir;
};

TEST_F(SingleInstanceGuardTest, WithoutARunningInstanceNothingIsForwarded)
{
    SingleInstanceGuard guard(socketPath());
    EXPECT_FALSE(guard.forwardToRunning({QStringLiteral("tavrin://task/x")}));
    EXPECT_TRUE(guard.listen());
}

TEST_F(SingleInstanceGuardTest, TheRunningInstanceReceivesWhatAnotherStartHandsOver)
{
    SingleInstanceGuard running(socketPath());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstanceGuard::received);

    const QStringList handed{QStringLiteral("tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF"),
                             QStringLiteral("/home/me/notes \u00e9t\u00e9.md")};
    EXPECT_TRUE(SingleInstanceGuard(socketPath()).forwardToRunning(handed));
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.first().first().toStringList(), handed);

    // A start without arguments still reaches it, to bring its window forward.
    EXPECT_TRUE(SingleInstanceGuard(socketPath()).forwardToRunning({}));
    ASSERT_TRUE(received.wait(5000));
    EXPECT_TRUE(received.last().first().toStringList().isEmpty());
}

TEST_F(SingleInstanceGuardTest, AMessageWithTooManyItemsIsDroppedWhole)
{
    SingleInstanceGuard running(socketPath());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstanceGuard::received);
    QStringList many;
    for (int i = 0; i <= SingleInstanceGuard::maxItems; ++i)
        many.append(QStringLiteral("tavrin://task/%1").arg(i));
    EXPECT_TRUE(SingleInstanceGuard(socketPath()).forwardToRunning(many));
    EXPECT_FALSE(received.wait(500));
}

} // namespace
