#include "app/single_instance_guard.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Role = SingleInstanceGuard::Role;
using namespace std::chrono_literals;

class SingleInstanceGuardTest : public testing::Test {
protected:
    QString socketPath() const { return dir.filePath(QStringLiteral("tavrin/instance")); }
    QTemporaryDir dir;
};

TEST_F(SingleInstanceGuardTest, TheFirstClaimRunsAndLaterOnesHandTheirArgumentsToIt)
{
    SingleInstanceGuard running(socketPath());
    ASSERT_EQ(running.claim({QStringLiteral("tavrin://task/x")}), Role::running);
    QSignalSpy received(&running, &SingleInstanceGuard::received);

    const QStringList handed{QStringLiteral("tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF"),
                             QStringLiteral("/home/me/notes \u00e9t\u00e9.md")};
    EXPECT_EQ(SingleInstanceGuard(socketPath()).claim(handed), Role::forwarded);
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.first().first().toStringList(), handed);

    // A start without arguments still reaches it, to bring its window forward.
    EXPECT_EQ(SingleInstanceGuard(socketPath()).claim({}), Role::forwarded);
    ASSERT_TRUE(received.wait(5000));
    EXPECT_TRUE(received.last().first().toStringList().isEmpty());
}

TEST_F(SingleInstanceGuardTest, AMessageWithTooManyItemsIsDroppedWhole)
{
    SingleInstanceGuard running(socketPath());
    ASSERT_EQ(running.claim({}), Role::running);
    QSignalSpy received(&running, &SingleInstanceGuard::received);
    QStringList many;
    for (int i = 0; i <= SingleInstanceGuard::maxItems; ++i)
        many.append(QStringLiteral("tavrin://task/%1").arg(i));
    EXPECT_EQ(SingleInstanceGuard(socketPath()).claim(many), Role::forwarded);
    const QStringList last{QStringLiteral("tavrin://task/last")};
    EXPECT_EQ(SingleInstanceGuard(socketPath()).claim(last), Role::forwarded);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().toStringList(), last);
}

TEST_F(SingleInstanceGuardTest, AHolderThatDoesNotAnswerMakesTheNextStartRefuseWithAReason)
{
    SingleInstanceGuard running(socketPath());
    ASSERT_EQ(running.claim({}), Role::running);
    // The running app's socket is gone (a hung app, or one deleted by a
    // cleaner of the runtime folder), but it still holds the lock.
    ASSERT_TRUE(QLocalServer::removeServer(socketPath()));

    SingleInstanceGuard second(socketPath());
    EXPECT_EQ(second.claim({}, 300ms), Role::refused);
    EXPECT_TRUE(second.refusal().contains(QStringLiteral("does not answer"))) << qPrintable(second.refusal());
}

TEST_F(SingleInstanceGuardTest, TheLockGoesWithItsHolderAndASocketLeftBehindIsReplaced)
{
    {
        SingleInstanceGuard ended(socketPath());
        ASSERT_EQ(ended.claim({}), Role::running);
    }
    // A run killed outright leaves its socket file; nobody holds the lock.
    QLocalServer left;
    ASSERT_TRUE(left.listen(socketPath()));
    SingleInstanceGuard next(socketPath());
    EXPECT_EQ(next.claim({}, 300ms), Role::running);
    QSignalSpy received(&next, &SingleInstanceGuard::received);
    EXPECT_EQ(SingleInstanceGuard(socketPath()).claim({QStringLiteral("tavrin://task/y")}), Role::forwarded);
    EXPECT_TRUE(received.wait(5000));
}

TEST_F(SingleInstanceGuardTest, ALockThatCannotBeTakenRefusesWithTheReason)
{
    ASSERT_TRUE(QDir().mkpath(socketPath() + QStringLiteral(".lock")));
    SingleInstanceGuard guard(socketPath());
    EXPECT_EQ(guard.claim({}, 300ms), Role::refused);
    EXPECT_TRUE(guard.refusal().contains(QStringLiteral("instance.lock"))) << qPrintable(guard.refusal());
    EXPECT_FALSE(QFileInfo::exists(socketPath()));
}

} // namespace
