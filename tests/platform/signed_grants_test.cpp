#include "platform/signed_grants.h"

#include "platform/defaults.h"
#include "platform/log_ring.h"

#include "support/self_probe.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView grantKey = u"probeGrants";
constexpr QStringView grantSignatureKey = u"probeGrantsSignature";

// How many times the keychain area logged exactly `message` so far.
qsizetype keychainLogCount(const QString& message)
{
    qsizetype count = 0;
    for (const LogRing::Line& line : LogRing::lines())
        count += line.category == u"keychain"_s && line.message == message;
    return count;
}

// A change that stores `value` whatever was trusted before.
SignedGrants::Change storing(const QByteArray& value)
{
    return [value](const std::optional<QByteArray>&) { return value; };
}

// Waits until the keychain has answered for `grants`' signing key.
bool keyAnswered(const SignedGrants& grants)
{
    return waitUntil([&] { return !grants.waitsForKeychain(); });
}

const QString mismatch = u"The stored probeGrants is not trusted: it does not match its signature."_s;

class SignedGrantsTest : public SecretServiceTest {
protected:
    void SetUp() override
    {
        LogRing::install();
        SecretServiceTest::SetUp();
    }

    std::optional<QByteArray> read(SignedGrants& from) { return from.read(defaults, grantKey, grantSignatureKey); }
    std::expected<void, KeychainError> write(SignedGrants& to, const QByteArray& value)
    {
        return to.write(defaults, grantKey, grantSignatureKey, storing(value));
    }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    SignedGrants grants{keychain};
};

TEST_F(SignedGrantsTest, AGrantWrittenReadsBackTrustedAlsoAfterARelaunch)
{
    ASSERT_TRUE(write(grants, R"({"/src/app":true})"));
    ASSERT_TRUE(keyAnswered(grants));
    EXPECT_EQ(read(grants), QByteArray(R"({"/src/app":true})"));
    EXPECT_EQ(defaults.dataValue(grantKey), QByteArray(R"({"/src/app":true})")) << "stored as given";
    EXPECT_EQ(keychain.read(SignedGrants::signingKeyName.toString()).value_or(QByteArray()).size(), 32);

    // A new process reads the key back from the keychain.
    Defaults relaunched(defaults.filePath());
    SignedGrants again(keychain);
    ASSERT_TRUE(keyAnswered(again));
    EXPECT_EQ(again.read(relaunched, grantKey, grantSignatureKey), QByteArray(R"({"/src/app":true})"));
}

TEST_F(SignedGrantsTest, AGrantEditedBehindOurBackIsNotTrustedAndTheReasonIsLogged)
{
    SignedGrants otherKey(freshKeychain());
    ASSERT_TRUE(keyAnswered(grants));
    ASSERT_TRUE(keyAnswered(otherKey));
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"another value", [&] { defaults.setData(grantKey, R"({"/src/app":true,"/src/agent":true})"); }},
        {"no signature", [&] { defaults.remove(grantSignatureKey); }},
        {"a signature of random bytes",
         [&] { defaults.setString(grantSignatureKey, u"q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA="_s); }},
        {"a signature that is not Base64", [&] { defaults.setString(grantSignatureKey, u"not base64!"_s); }},
        {"a signature made with another key",
         [&] {
             ASSERT_TRUE(write(otherKey, R"({"/src/agent":true})"));
             ASSERT_TRUE(keyAnswered(otherKey));
         }},
        {"the value and signature of another grant",
         [&] {
             ASSERT_TRUE(
                 grants.write(defaults, u"otherGrants", u"otherGrantsSignature", storing(R"({"/src/agent":true})")));
             defaults.setData(grantKey, *defaults.dataValue(u"otherGrants"));
             defaults.setString(grantSignatureKey, *defaults.stringValue(u"otherGrantsSignature"));
         }},
    };
    for (const auto& row : edits) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(write(grants, R"({"/src/app":false})"));
        ASSERT_TRUE(keyAnswered(grants));
        ASSERT_TRUE(read(grants));
        row.edit();
        const qsizetype logged = keychainLogCount(mismatch);
        EXPECT_EQ(read(grants), std::nullopt);
        EXPECT_EQ(read(grants), std::nullopt);
        EXPECT_EQ(keychainLogCount(mismatch), logged + 1) << "once for the same stored value";
    }
}

TEST_F(SignedGrantsTest, WithoutAUsableSigningKeyNoGrantIsTrustedAndTheNextWriteMakesANewKey)
{
    const QString name = SignedGrants::signingKeyName.toString();
    const QString noKey = u"The stored probeGrants is not trusted: The keyring holds no such item."_s;
    const struct {
        const char* name;
        std::function<void()> spoil;
    } spoilers[] = {
        {"key removed", [&] { ASSERT_TRUE(keychain.remove(name)); }},
        {"key too short", [&] { ASSERT_TRUE(keychain.write(name, "short")); }},
    };
    for (const auto& row : spoilers) {
        SCOPED_TRACE(row.name);
        {
            SignedGrants before(keychain);
            ASSERT_TRUE(write(before, "granted"));
            ASSERT_TRUE(keyAnswered(before));
        }
        const QByteArray oldKey = keychain.read(name).value_or(QByteArray());
        row.spoil();

        SignedGrants relaunched(keychain);
        ASSERT_TRUE(keyAnswered(relaunched));
        EXPECT_EQ(read(relaunched), std::nullopt);
        bool logged = false;
        for (const LogRing::Line& line : LogRing::lines())
            logged = logged || (line.category == u"keychain"_s && line.message.startsWith(noKey));
        EXPECT_TRUE(logged);

        ASSERT_TRUE(write(relaunched, "granted again"));
        ASSERT_TRUE(keyAnswered(relaunched));
        const QByteArray newKey = keychain.read(name).value_or(QByteArray());
        EXPECT_EQ(newKey.size(), 32);
        EXPECT_NE(newKey, oldKey);
        EXPECT_EQ(read(relaunched), QByteArray("granted again"));
    }
}

// Reads and then writes the grant in the settings file named by the parent,
// on a bus where no keychain answers.
TEST(Probe, SignedGrantsWithoutKeychain)
{
    if (!runningAsProbe())
        GTEST_SKIP() << "runs only as a child of SignedGrantsTest";
    Defaults defaults(qEnvironmentVariable("TAVRIN_PROBE_SETTINGS"));
    SignedGrants grants{Keychain(qEnvironmentVariable("TAVRIN_PROBE_SERVICE"))};
    std::printf("trusted=%d\n", int(grants.read(defaults, grantKey, grantSignatureKey).has_value()));
    const std::expected<void, KeychainError> written =
        grants.write(defaults, grantKey, grantSignatureKey, storing("new"));
    std::printf("written=%d\nunreachable=%d\n", int(written.has_value()),
                int(!written && written.error().kind() == KeychainError::Kind::unreachable));
}

TEST_F(SignedGrantsTest, WhenNoKeychainAnswersAGrantIsNotTrustedAndTheNextWriteRemovesIt)
{
    const QString path = folder.filePath(u"shared.ini"_s);
    {
        Defaults before(path); // written out when it goes, for the child to read
        ASSERT_TRUE(grants.write(before, grantKey, grantSignatureKey, storing("granted")));
        ASSERT_TRUE(keyAnswered(grants));
        before.setString(u"unrelated", u"kept"_s);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
    environment.insert(u"TAVRIN_PROBE_SETTINGS"_s, path);
    environment.insert(u"TAVRIN_PROBE_SERVICE"_s, keychain.service());

    const ProbeResult probe = runProbe(u"SignedGrantsWithoutKeychain"_s, environment);
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    EXPECT_TRUE(probe.out.contains(u"trusted=0\nwritten=0\nunreachable=1\n"_s)) << probe.out.toStdString();
    EXPECT_TRUE(probe.err.contains(u"com.brindlecove.Tavrin.keychain: The stored probeGrants is not trusted: "
                                   u"No keyring answered. There is no session bus. "_s))
        << probe.err.toStdString();
    EXPECT_TRUE(probe.err.contains(
        u"com.brindlecove.Tavrin.keychain: The stored probeGrants is removed, as it cannot be signed: "
        u"No keyring answered."_s))
        << probe.err.toStdString();

    // The earlier grant is gone with its signature, not left to be trusted again later.
    Defaults after(path);
    EXPECT_FALSE(after.contains(grantKey));
    EXPECT_FALSE(after.contains(grantSignatureKey));
    EXPECT_EQ(after.stringValue(u"unrelated"), u"kept"_s);
}

} // namespace
