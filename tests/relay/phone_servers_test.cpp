// The phone's preview screen end to end over the account channel: a sealed
// startServer runs the checkout's dev script for real, previews find the
// port it listens on, stopServer takes it down; a repository the user does
// not trust runs nothing. A phone in Node with its own WebCrypto reads the
// sealed previews too.

#include "phone_peer.h"
#include "relay_channel_fixture.h"

#include "platform/process_groups.h"
#include "platform/child_process.h"
#include "relay/phone_servers.h"
#include "relay/request_dispatcher.h"

#include "text/tools.h"

#include <QJsonDocument>
#include <QStandardPaths>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

class PhoneServersOverTheChannel : public RelayOverTheChannel {
protected:
    void SetUp() override
    {
        RelayOverTheChannel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(u"npm"_s).isEmpty())
            GTEST_SKIP() << "npm is not installed";
        for (const QString& name : {u"web"_s, u"stranger"_s}) {
            QDir(top.path()).mkpath(name);
            writeFile(name + u"/server.js"_s,
                      "require('net').createServer().listen(0, '127.0.0.1', () => console.log('listening'))");
            writeFile(name + u"/package.json"_s, R"({"name":"web","scripts":{"dev":"node server.js"}})");
        }
        startRelay({}, {checkout(u"web"_s), checkout(u"stranger"_s)});
        servers = std::make_unique<PhoneServers>(DevRunner::Setup{
            .trust = [this](const QString& folder) {
                return folder == top.filePath(u"web"_s) ? RepositoryTrust::trusted : RepositoryTrust::notTrusted;
            },
            .host = [] { return u"127.0.0.1"_s; },
            .environment = [this] { return QStringList{u"HOME="_s + top.path(), u"PATH=/usr/bin:/bin"_s,
                                                       u"npm_config_update_notifier=false"_s}; },
            .shell = Tools::loginShell()},
            PhonePullRequest::Setup{});
        relay->dispatcher().serveServers(servers.get());
        devices->setDevices({phone.record()});
        key = phone.sealKeyWith(agreement);
    }

    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(top.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    Checkout checkout(const QString& name) const
    {
        return {.id = top.filePath(name), .name = name, .place = name, .isMain = true};
    }

    // The phone's request for `op` on the checkout, and the record of its reply.
    std::expected<QJsonValue, QString> ask(Op op, const QString& name)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        send(phone.request(op, {{u"checkout"_s, top.filePath(name)}}, QDateTime::currentMSecsSinceEpoch(), key, id));
        const auto record = openPayload(decoded(awaitReply(id)), key, requestLimit);
        if (!record)
            return std::unexpected(record.error().message());
        if (const QString refusal = record->toObject().value(u"error"_s).toString(); !refusal.isEmpty())
            return std::unexpected(refusal);
        return *record;
    }

    Previews previews(Op op, const QString& name)
    {
        const auto reply = ask(op, name);
        EXPECT_TRUE(reply) << reply.error().toStdString();
        const auto record = decodeRecord<Previews>(reply.value_or(QJsonValue()));
        EXPECT_TRUE(record);
        return record.value_or(Previews{});
    }

    QTemporaryDir top;
    std::unique_ptr<PhoneServers> servers;
    RelayTestDevice phone;
    QByteArray key;
};

} // namespace

TEST_F(PhoneServersOverTheChannel, StartsFindsAndStopsACheckoutsDevServer)
{
    const Previews before = previews(Op::previews, u"web"_s);
    EXPECT_EQ(before.dev, (DevScript{.command = u"npm run dev"_s, .running = false, .failed = {}}));
    EXPECT_TRUE(before.servers.isEmpty());
    EXPECT_TRUE(before.prefixes.has_value());

    const Previews started = previews(Op::startServer, u"web"_s);
    ASSERT_TRUE(started.dev && started.dev->running);
    const ChildProcess* process = servers->runner().process(top.filePath(u"web"_s));
    ASSERT_TRUE(process);
    const qint32 group = process->pid();
    // The server listens once node is up; each look is a request of its own.
    Previews listening;
    ASSERT_TRUE(waitUntil([&] {
        listening = previews(Op::previews, u"web"_s);
        return !listening.servers.isEmpty();
    }));
    ASSERT_EQ(listening.servers.size(), 1);
    EXPECT_EQ(listening.servers.front().program, u"node"_s);
    EXPECT_FALSE(listening.servers.front().reachable);

    const Previews stopped = previews(Op::stopServer, u"web"_s);
    EXPECT_FALSE(stopped.dev->running);
    EXPECT_TRUE(waitUntil([&] { return !ProcessGroups::alive(group); }));
}

TEST_F(PhoneServersOverTheChannel, RefusesWhatItMustNotRun)
{
    const struct {
        const char* name;
        Op op;
        QString checkout;
        QString refusal;
    } cases[] = {
        {"a repository not trusted", Op::startServer, u"stranger"_s, DevRunner::notTrusted()},
        {"a folder not offered", Op::startServer, u"elsewhere"_s, RequestDispatcher::notOffered()},
        {"previews of a folder not offered", Op::previews, u"elsewhere"_s, RequestDispatcher::notOffered()},
    };
    for (const auto& [name, op, folder, refusal] : cases) {
        const auto reply = ask(op, folder);
        ASSERT_FALSE(reply) << name;
        EXPECT_EQ(reply.error(), refusal) << name;
    }
    EXPECT_FALSE(servers->runner().process(top.filePath(u"stranger"_s)));
}

TEST_F(PhoneServersOverTheChannel, APhoneInNodeSealsItsAskAndOpensThePreviews)
{
    PhonePeer node;
    if (!node.start())
        GTEST_SKIP() << "node is not on PATH";
    const QJsonObject made = node.ask({{u"cmd"_s, u"init"_s},
                                       {u"macKey"_s, QString::fromLatin1(agreement.publicKey().x963().toBase64())},
                                       {u"macId"_s, relayComputerID}});
    devices->setDevices({phone.record(),
                         RelayDevices::Device{.id = made.value(u"deviceId"_s).toString(), .name = u"Node"_s,
                                              .kind = u"phone"_s, .key = made.value(u"key"_s).toString(),
                                              .added = QDateTime::currentDateTimeUtc(),
                                              .agreementKey = made.value(u"agreementKey"_s).toString()}});
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    send(node.sends({{u"cmd"_s, u"send"_s},
                     {u"id"_s, id},
                     {u"op"_s, enumName(Op::previews)},
                     {u"payload"_s, QString::fromUtf8(QJsonDocument(QJsonObject{{u"checkout"_s, top.filePath(u"web"_s)}})
                                                          .toJson(QJsonDocument::Compact))},
                     {u"seal"_s, true},
                     {u"sign"_s, true},
                     {u"ts"_s, QDateTime::currentMSecsSinceEpoch()}}));
    const QJsonObject opened = node.ask({{u"cmd"_s, u"open"_s}, {u"envelopes"_s, awaitReply(id)}});
    const auto previews = decodeRecord<Previews>(QJsonDocument::fromJson(opened.value(u"payload"_s).toString().toUtf8()).object());
    ASSERT_TRUE(previews);
    EXPECT_EQ(previews->dev, (DevScript{.command = u"npm run dev"_s, .running = false, .failed = {}}));
    EXPECT_TRUE(previews->prefixes.has_value());
}
