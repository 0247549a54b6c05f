#include "platform/keychain.h"

#include "support/secret_service_session.h"
#include "support/secret_service_test.h"
#include "support/self_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using KeychainTest = SecretServiceTest;

TEST_F(KeychainTest, ASecretReadsBackAsWrittenUntilItIsRemoved)
{
    const QByteArray secret("\0\xff key\n\x80", 9);
    ASSERT_TRUE(keychain.write(u"token"_s, "first"));
    ASSERT_TRUE(keychain.write(u"token"_s, secret));
    EXPECT_EQ(keychain.read(u"token"_s).value_or(QByteArray()), secret);

    ASSERT_TRUE(keychain.remove(u"token"_s));
    const std::expected<QByteArray, KeychainError> gone = keychain.read(u"token"_s);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind(), KeychainError::Kind::notFound) << gone.error().message().toStdString();
    EXPECT_TRUE(keychain.remove(u"token"_s)) << "nothing left to remove";
}

TEST_F(KeychainTest, EachServiceSeesOnlyItsOwnItems)
{
    const Keychain other = freshKeychain();
    ASSERT_TRUE(keychain.write(u"token"_s, "mine"));
    const std::expected<QByteArray, KeychainError> unseen = other.read(u"token"_s);
    ASSERT_FALSE(unseen);
    EXPECT_EQ(unseen.error().kind(), KeychainError::Kind::notFound);

    ASSERT_TRUE(other.write(u"token"_s, "theirs"));
    EXPECT_EQ(keychain.read(u"token"_s).value_or(QByteArray()), "mine");
    EXPECT_EQ(other.read(u"token"_s).value_or(QByteArray()), "theirs");
}

// Prints the standard service and what a read gives on this process's bus.
TEST(Probe, KeychainService)
{
    if (!runningAsProbe())
        GTEST_SKIP() << "runs only as a child of KeychainServiceTest";
    std::printf("service=%s\n", qPrintable(Keychain::standardService()));
    const std::expected<QByteArray, KeychainError> read = Keychain(u"com.brindlecove.Tavrin.probe"_s).read(u"any"_s);
    std::printf("unreachable=%d\nmessage=%s\n", int(!read && read.error().kind() == KeychainError::Kind::unreachable),
                read ? "" : qPrintable(read.error().message()));
}

// Writes, reads and removes an item on this process's bus and prints how each
// went.
TEST(Probe, KeychainCalls)
{
    if (!runningAsProbe())
        GTEST_SKIP() << "runs only as a child of KeychainServiceTest";
    const Keychain keychain(u"com.brindlecove.Tavrin.probe"_s);
    const auto said = [](const char* call, const std::optional<KeychainError>& error) {
        std::printf("%s=%s\n", call,
                    error ? qPrintable(QString::number(int(error->kind())) + u' ' + error->message()) : "ok");
    };
    const auto written = keychain.write(u"token"_s, "secret");
    said("write", written ? std::nullopt : std::optional(written.error()));
    const auto read = keychain.read(u"token"_s);
    said("read", read ? std::nullopt : std::optional(read.error()));
    const auto removed = keychain.remove(u"token"_s);
    said("remove", removed ? std::nullopt : std::optional(removed.error()));
}

// A desktop without a login keyring: a write fails at once saying so and what
// to do, in the desktop's word for it, instead of waiting out a prompt that
// is never shown; a read finds nothing and a remove has nothing to remove.
TEST(KeychainServiceTest, WithoutALoginKeyringAWriteSaysSoAtOnce)
{
    const SecretServiceSession session(SecretServiceSession::Login::none);
    ASSERT_FALSE(session.busAddress().isEmpty()) << "no Secret Service session";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, session.busAddress());
    const ProbeResult probe = runProbe(u"KeychainCalls"_s, environment);
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    const QString missing = QString::number(int(KeychainError::Kind::noLoginKeyring)) +
                            u" There is no login keyring for Tavrin to keep its secrets in. Create one in the "
                            u"desktop's keyring tool, or make another keyring the default there, then try again."_s;
    EXPECT_TRUE(probe.out.contains(u"write="_s + missing + u'\n')) << probe.out.toStdString();
    EXPECT_TRUE(probe.out.contains(u"read=%1 "_s.arg(int(KeychainError::Kind::notFound)))) << probe.out.toStdString();
    EXPECT_TRUE(probe.out.contains(u"remove=ok\n"_s)) << probe.out.toStdString();
    for (const QString& line : probe.out.split(u'\n')) {
        if (line.startsWith(u"write="_s) || line.startsWith(u"read="_s)) {
            EXPECT_FALSE(line.contains(u"keychain"_s, Qt::CaseInsensitive)) << "the desktop calls it a keyring";
        }
    }
    EXPECT_TRUE(probe.err.contains(u"com.brindlecove.Tavrin.keychain: The Secret Service has no default collection"_s))
        << probe.err.toStdString();
}

// The probe's environment: a bus address where no bus is, with or without the test host.
QProcessEnvironment withoutABus(bool testHost)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
    environment.remove(u"TAVRIN_TEST_HOST"_s);
    if (testHost)
        environment.insert(u"TAVRIN_TEST_HOST"_s, u"1"_s);
    return environment;
}

TEST(KeychainServiceTest, TheServiceIsTheBundleIdentifierWithTestsAppendedUnderTheTestHost)
{
    const ProbeResult testHost = runProbe(u"KeychainService"_s, withoutABus(true));
    const ProbeResult app = runProbe(u"KeychainService"_s, withoutABus(false));
    ASSERT_EQ(testHost.exitCode, 0) << testHost.err.toStdString();
    ASSERT_EQ(app.exitCode, 0) << app.err.toStdString();
    EXPECT_TRUE(testHost.out.contains(u"service=com.brindlecove.Tavrin.tests\n"_s)) << testHost.out.toStdString();
    EXPECT_TRUE(app.out.contains(u"service=com.brindlecove.Tavrin\n"_s)) << app.out.toStdString();
}

TEST(KeychainServiceTest, WithoutASessionBusACallFailsAsUnreachableAndSaysWhy)
{
    const ProbeResult probe = runProbe(u"KeychainService"_s, withoutABus(true));
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    EXPECT_TRUE(probe.out.contains(u"unreachable=1\n"_s)) << probe.out.toStdString();
    // The bus's own words go to the log; the user reads what to do.
    EXPECT_TRUE(probe.out.contains(u"message=No keyring answered. There is no session bus. Tavrin keeps its secrets in "
                                   u"the desktop's keyring; start one (GNOME Keyring or KWallet, for example), then "
                                   u"try again.\n"_s))
        << probe.out.toStdString();
    EXPECT_TRUE(probe.err.contains(u"com.brindlecove.Tavrin.keychain: There is no session bus: "_s))
        << probe.err.toStdString();
}

} // namespace
