#include "support/account/account_stand_in.h"
#include "support/wait_until.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The code an authenticator app would show now, from the reference tool.
QByteArray oathtoolCode(const QByteArray& secret)
{
    QProcess oathtool;
    oathtool.start(QStandardPaths::findExecutable(QStringLiteral("oathtool")),
                   {QStringLiteral("--totp"), QStringLiteral("--base32"), QString::fromLatin1(secret)});
    oathtool.waitForFinished();
    return oathtool.readAllStandardOutput().trimmed();
}

} // namespace

// The stand-in answers the official clients as the real service would, for
// every route shape the app's client uses and the clients' common calls; the
// factor's code comes from oathtool, so the stand-in's check is the real
// algorithm.
TEST(AccountStandInFaithfulness, TheOfficialClientsGetTheAnswersTheyExpect)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "node is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("oathtool")).isEmpty())
        GTEST_SKIP() << "oathtool is not installed";
    if (!QFile::exists(QStringLiteral(TAVRIN_TEST_PEERS) + QStringLiteral("/@supabase/auth-js/package.json")))
        GTEST_SKIP() << "@supabase/auth-js is not installed in " << TAVRIN_TEST_PEERS;
    auto standIn = AccountStandIn::create();
    ASSERT_TRUE(standIn) << standIn.error().toStdString();
    AccountStandIn& account = **standIn;

    const QByteArray plainID = account.addUser(QStringLiteral("ada@example.com"), QStringLiteral("hunter2 hunter2"));
    const QByteArray mfaID = account.addUser(QStringLiteral("grace@example.com"), QStringLiteral("correct horse"));
    const AccountStandIn::Factor factor = account.addTotpFactor(mfaID);
    const AccountStandIn::UsedRefresh usedRefresh =
        account.usedRefreshToken(plainID, AccountStandIn::refreshReuseInterval + 1);
    QByteArray forged = account.accessToken(plainID, "aal1", 3600);
    forged.chop(4);
    forged += "AAAA";
    const QJsonObject seed{
        {QStringLiteral("url"), account.baseAddress().toString()},
        {QStringLiteral("anonKey"), QString::fromLatin1(account.anonKey())},
        {QStringLiteral("plain"),
         QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@example.com")},
                     {QStringLiteral("password"), QStringLiteral("hunter2 hunter2")},
                     {QStringLiteral("userID"), QString::fromLatin1(plainID)}}},
        {QStringLiteral("mfa"),
         QJsonObject{{QStringLiteral("email"), QStringLiteral("grace@example.com")},
                     {QStringLiteral("password"), QStringLiteral("correct horse")},
                     {QStringLiteral("factorID"), QString::fromLatin1(factor.id)},
                     {QStringLiteral("code"), QString::fromLatin1(oathtoolCode(factor.secret))},
                     {QStringLiteral("userID"), QString::fromLatin1(mfaID)}}},
        {QStringLiteral("usedRefresh"), QJsonObject{{QStringLiteral("older"), QString::fromLatin1(usedRefresh.older)},
                                                    {QStringLiteral("used"), QString::fromLatin1(usedRefresh.used)},
                                                    {QStringLiteral("current"), QString::fromLatin1(usedRefresh.current)}}},
        {QStringLiteral("expiredToken"), QString::fromLatin1(account.accessToken(plainID, "aal1", -10))},
        {QStringLiteral("forgedToken"), QString::fromLatin1(forged)},
    };

    QProcess node;
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
               {QStringLiteral(OFFICIAL_CLIENTS_SCRIPT), QStringLiteral(TAVRIN_TEST_PEERS),
                QString::fromUtf8(QJsonDocument(seed).toJson(QJsonDocument::Compact))});
    ASSERT_TRUE(waitUntil([&] { return node.state() == QProcess::NotRunning; }, std::chrono::minutes(2)));
    EXPECT_EQ(node.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
}

// The official realtime client joins, over both serializers, hears row
// changes written through the row tables (every user's deletions by key, old
// rows as the table's replica identity keeps them, rows its filter matches),
// broadcasts both ways between two clients and sees presence, over the
// stand-in's realtime socket, and is let into its own private channel only.
TEST(AccountStandInFaithfulness, TheOfficialRealtimeClientGetsWhatItExpects)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "node is not installed";
    if (!QFile::exists(QStringLiteral(TAVRIN_TEST_PEERS) + QStringLiteral("/@supabase/realtime-js/package.json")))
        GTEST_SKIP() << "@supabase/realtime-js is not installed in " << TAVRIN_TEST_PEERS;
    auto standIn = AccountStandIn::create();
    ASSERT_TRUE(standIn) << standIn.error().toStdString();
    AccountStandIn& account = **standIn;
    const QByteArray userID = account.addUser(QStringLiteral("ada@example.com"), QStringLiteral("hunter2 hunter2"));
    const QByteArray otherID = account.addUser(QStringLiteral("grace@example.com"), QStringLiteral("correct horse"));
    const QJsonObject seed{
        {QStringLiteral("url"), account.baseAddress().toString()},
        {QStringLiteral("anonKey"), QString::fromLatin1(account.anonKey())},
        {QStringLiteral("userID"), QString::fromLatin1(userID)},
        {QStringLiteral("token"), QString::fromLatin1(account.accessToken(userID, "aal1", 3600))},
        {QStringLiteral("otherID"), QString::fromLatin1(otherID)},
        {QStringLiteral("otherToken"), QString::fromLatin1(account.accessToken(otherID, "aal1", 3600))},
    };

    // One table keeps whole old rows, as its owner may set it to.
    const QByteArray full = "alter table tavrbench.time_entries replica identity ";
    ASSERT_TRUE(account.database().value(full + "full"));
    const auto restore = qScopeGuard([&] { (void)account.database().value(full + "default"); });

    QProcess node;
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
               {QStringLiteral("--experimental-websocket"), QStringLiteral(OFFICIAL_REALTIME_SCRIPT),
                QStringLiteral(TAVRIN_TEST_PEERS), QString::fromUtf8(QJsonDocument(seed).toJson(QJsonDocument::Compact))});
    ASSERT_TRUE(waitUntil([&] { return node.state() == QProcess::NotRunning; }, std::chrono::minutes(2)));
    EXPECT_EQ(node.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
}
