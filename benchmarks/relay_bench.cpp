// The phone relay's hot paths over loopback: a sealed request through the
// stand-in backend's realtime channel to its sealed reply, against the
// channel's own round trip in the same process; opening and checking a
// thousand envelopes; and a 5 MB reply sealed, cut into parts and sent to the
// phone. Prints every figure beside its aim at the end.

#include "run_collector.h"
#include "seeded_account.h"
#include "secret_service_session.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "relay/pairing_checks.h"
#include "relay/payload.h"
#include "relay/phone_relay.h"
#include "relay/record_coding.h"
#include "relay/relay_devices.h"
#include "relay/relay_socket.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

const QString computerID = u"5b0f7d2e-9a41-4c38-8e6a-2f1d0c9b7a63"_s;
constexpr auto patience = std::chrono::seconds(60);

// The device list and agreement key kept in memory, as the keychain would keep them.
DeviceVault memoryVault(std::optional<QByteArray>& kept, const PrivateKey& agreement)
{
    return {.open = [&kept, agreement]() -> std::expected<VaultContents, KeychainError> {
                return VaultContents{.devices = kept, .agreement = agreement};
            },
            .save = [&kept](const QByteArray& bytes) { kept = bytes; }};
}

// Reads the registry's vault, as turning the relay on does; whether it opened.
bool openVault(RelayDevices& devices)
{
    devices.openVault();
    return waitUntil([&] { return devices.vault() != RelayDevices::Vault::opening; }, patience) &&
           devices.vault() == RelayDevices::Vault::open;
}

// A paired phone: its keys, and the seal key it shares with the computer.
struct BenchPhone {
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    PrivateKey signing = PrivateKey::generate();
    PrivateKey agreement = PrivateKey::generate();
    QByteArray sealKey;

    RelayDevices::Device record() const
    {
        return {.id = id, .name = u"Pocket"_s, .kind = u"phone"_s,
                .key = QString::fromLatin1(signing.publicKey().x963().toBase64()), .added = QDateTime::currentDateTimeUtc(),
                .agreementKey = QString::fromLatin1(agreement.publicKey().x963().toBase64())};
    }

    Message request(Op op, const QJsonObject& record, const QString& requestID) const
    {
        // A request that cannot be sealed is empty, and the relay refuses it.
        return writeMessage(record, {.id = requestID, .to = computerID, .from = id, .op = op},
                            {.sealKey = sealKey, .signer = &signing, .signedAt = QDateTime::currentMSecsSinceEpoch()})
            .value_or(Message());
    }
};

// The computer's relay and the phone's end of one signed-in account's
// channel, with a third end that echoes what it hears for the reference.
struct RelayOnTheChannel : SeededAccount {
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    std::optional<QByteArray> kept;
    PrivateKey agreement = PrivateKey::generate();
    BenchPhone phone;
    std::unique_ptr<RelayDevices> devices;
    std::unique_ptr<PhoneRelay> relay;
    std::unique_ptr<RelaySocket> phoneEnd;
    std::unique_ptr<RelaySocket> echoEnd;
    QHash<QString, QJsonArray> heard;

    RelayOnTheChannel() : SeededAccount([](AccountStandIn&, const QByteArray&) { return true; })
    {
        if (!auth)
            return;
        auth->signIn(u"ada@example.com"_s, u"hunter2 hunter2"_s);
        if (!waitUntil([&] { return auth->phase().kind == SupabaseAuth::Phase::Kind::signedIn; }, patience)) {
            failure = u"the account never signed in"_s;
            return;
        }
        devices = std::make_unique<RelayDevices>(
            defaults, memoryVault(kept, agreement),
            [](const ApprovalAsk&, std::function<void(bool)> answer) { answer(false); }, computerID);
        if (!openVault(*devices)) {
            failure = u"the device list was never read"_s;
            return;
        }
        devices->setDevices({phone.record()});
        phone.sealKey =
            deriveSealKey(*phone.agreement.sharedSecret(agreement.publicKey()), phone.id, computerID).value_or(QByteArray());
        relay = std::make_unique<PhoneRelay>(PhoneRelay::Setup{
            .defaults = defaults, .devices = *devices, .checkouts = [] { return QList<Checkout>(); }, .name = {}});
        defaults.setBool(DefaultsKeys::relayEnabled, true);
        relay->watch(*auth);
        phoneEnd = std::make_unique<RelaySocket>(
            *auth, u"phone"_s,
            RelaySocket::Callbacks{.track = {},
                                   .received = [this](const QString& event, const QJsonObject& payload) {
                                       QJsonArray& parts = heard[payload.value(u"id"_s).toString()];
                                       if (event == u"reply" || event == u"pong")
                                           parts.append(payload);
                                   }},
            RealtimeChannel::Timing{});
        echoEnd = std::make_unique<RelaySocket>(
            *auth, u"echo"_s,
            RelaySocket::Callbacks{.track = {}, .received = [this](const QString& event, const QJsonObject& payload) {
                                       if (event == u"ping")
                                           (void)echoEnd->broadcast(u"pong"_s, payload);
                                   }},
            RealtimeChannel::Timing{});
        phoneEnd->start();
        echoEnd->start();
        if (!waitUntil([&] { return relay->socket() && relay->socket()->isConnected() && phoneEnd->isConnected() &&
                                    echoEnd->isConnected(); },
                       patience))
            failure = u"the relay channel never joined"_s;
    }
    ~RelayOnTheChannel()
    {
        for (RelaySocket* socket : {phoneEnd.get(), echoEnd.get()})
            if (socket)
                socket->stop();
        relay.reset();
    }

    // Sends every part under `event` and waits until as many come back for `id`.
    bool roundTrip(const QString& event, const QString& id, const QList<QJsonObject>& parts, qsizetype expected)
    {
        for (const QJsonObject& part : parts)
            if (!phoneEnd->broadcast(event, part))
                return false;
        const bool whole = waitUntil([&] { return heard.value(id).size() >= expected; }, patience);
        heard.remove(id);
        return whole;
    }

    static std::unique_ptr<RelayOnTheChannel>& shared()
    {
        static std::unique_ptr<RelayOnTheChannel> channel;
        if (!channel)
            channel = std::make_unique<RelayOnTheChannel>();
        return channel;
    }
};

RelayOnTheChannel* relayOnTheChannel(benchmark::State& state)
{
    RelayOnTheChannel& channel = *RelayOnTheChannel::shared();
    if (channel.failure.isEmpty())
        return &channel;
    state.SkipWithError(channel.failure.toStdString().c_str());
    return nullptr;
}

QList<QJsonObject> encoded(const Message& parts)
{
    QList<QJsonObject> objects;
    for (const Envelope& part : parts)
        objects.append(encodeRecord(part));
    return objects;
}

// A sealed, signed "checkouts" request from the phone to its sealed reply
// back at the phone, opened there.
void SealedRequestToSealedReply(benchmark::State& state)
{
    RelayOnTheChannel* channel = relayOnTheChannel(state);
    if (!channel)
        return;
    for (auto _ : state) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!channel->roundTrip(u"request"_s, id, encoded(channel->phone.request(Op::checkouts, {}, id)), 1))
            return state.SkipWithError("no reply came");
    }
}

// The reference: one broadcast from the phone's end echoed back by another
// end of the same channel, the channel's own time for a request and reply.
void ChannelEcho(benchmark::State& state)
{
    RelayOnTheChannel* channel = relayOnTheChannel(state);
    if (!channel)
        return;
    for (auto _ : state) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!channel->roundTrip(u"ping"_s, id, {QJsonObject{{u"id"_s, id}}}, 1))
            return state.SkipWithError("no echo came");
    }
}

// A thousand sealed, signed requests admitted: each signature, freshness and
// replay checked and each seal opened.
void OpenAndCheckThousandEnvelopes(benchmark::State& state)
{
    const PrivateKey agreement = PrivateKey::generate();
    BenchPhone phone;
    phone.sealKey =
        deriveSealKey(*phone.agreement.sharedSecret(agreement.publicKey()), phone.id, computerID).value_or(QByteArray());
    const QJsonObject record{{u"checkout"_s, u"/home/ada/app"_s}, {u"path"_s, u"src/main.cpp"_s}};
    for (auto _ : state) {
        // Each round starts from a registry that has answered nothing yet.
        state.PauseTiming();
        QTemporaryDir folder;
        Defaults defaults(folder.filePath(u"settings.ini"_s));
        std::optional<QByteArray> kept;
        RelayDevices devices(
            defaults, memoryVault(kept, agreement),
            [](const ApprovalAsk&, std::function<void(bool)> answer) { answer(false); }, computerID);
        if (!openVault(devices))
            return state.SkipWithError("the device list was never read");
        devices.setDevices({phone.record()});
        QList<Message> requests;
        for (int index = 0; index < 1000; ++index)
            requests.append(phone.request(Op::read, record, QUuid::createUuid().toString(QUuid::WithoutBraces)));
        state.ResumeTiming();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const Message& request : std::as_const(requests))
            if (!devices.openRequest(request, now))
                return state.SkipWithError("a request was refused");
    }
}

// A 5 MB record that does not compress, as a file of that size would be.
QJsonObject fiveMegabytes()
{
    QByteArray bytes(3'932'160, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return {{u"path"_s, u"assets/bundle.bin"_s}, {u"text"_s, QString::fromLatin1(bytes.toBase64())}};
}

// The 5 MB reply sealed for the phone and cut into parts.
void SealAndCutFiveMegabytes(benchmark::State& state)
{
    const QJsonObject record = fiveMegabytes();
    const QByteArray key = QByteArray(32, '\7');
    for (auto _ : state) {
        const Message parts = writeMessage(record, {.id = u"r"_s, .to = u"phone"_s, .from = computerID, .op = Op::read},
                                           {.sealKey = key})
                                  .value_or(Message());
        benchmark::DoNotOptimize(parts.size());
    }
}

// The same reply sealed, cut, sent on the channel and heard whole by the phone.
void SendFiveMegabytesToThePhone(benchmark::State& state)
{
    RelayOnTheChannel* channel = relayOnTheChannel(state);
    if (!channel)
        return;
    const QJsonObject record = fiveMegabytes();
    for (auto _ : state) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Message parts = writeMessage(record, {.id = id, .to = channel->phone.id, .from = computerID, .op = Op::read},
                                           {.sealKey = channel->phone.sealKey})
                                  .value_or(Message());
        if (parts.isEmpty())
            return state.SkipWithError("the reply could not be sealed");
        // Sent as "reply" broadcasts from another end of the channel, as the relay sends them.
        for (const Envelope& part : parts)
            if (!channel->echoEnd->broadcast(u"reply"_s, encodeRecord(part)))
                return state.SkipWithError("a part was not sent");
        if (!waitUntil([&] { return channel->heard.value(id).size() == parts.size(); }, patience))
            return state.SkipWithError("the phone never heard every part");
        channel->heard.remove(id);
    }
}

} // namespace

int main(int argc, char** argv)
{
    enterSecretServiceSession(argc, argv);
    qputenv("TAVRIN_TEST_HOST", "1");
    QCoreApplication app(argc, argv);
    for (const auto& [name, function, iterations] :
         {std::tuple{"SealedRequestToSealedReply", &SealedRequestToSealedReply, 50},
          std::tuple{"ChannelEcho", &ChannelEcho, 50},
          std::tuple{"OpenAndCheckThousandEnvelopes", &OpenAndCheckThousandEnvelopes, 5},
          std::tuple{"SealAndCutFiveMegabytes", &SealAndCutFiveMegabytes, 5},
          std::tuple{"SendFiveMegabytesToThePhone", &SendFiveMegabytesToThePhone, 5}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    const std::optional<double> request = collector.time("SealedRequestToSealedReply");
    const std::optional<double> echo = collector.time("ChannelEcho");
    std::printf("a sealed request to its sealed reply over the channel: %s ms, %s times the channel's own echo (%s "
                "ms); the relay's part %s ms (aim: under 20)\n",
                RunCollector::figure(request, "%.2f").c_str(),
                RunCollector::figure(collector.ratio("SealedRequestToSealedReply", "ChannelEcho"), "%.2f").c_str(),
                RunCollector::figure(echo, "%.2f").c_str(),
                RunCollector::figure(request && echo ? std::optional(*request - *echo) : std::nullopt, "%.2f").c_str());
    std::printf("opening and checking 1,000 envelopes: %s ms (aim: under 200)\n",
                RunCollector::figure(collector.time("OpenAndCheckThousandEnvelopes"), "%.1f").c_str());
    std::printf("a 5 MB reply sealed and cut into parts: %s ms; sent to the phone and heard whole: %s ms (aim: under "
                "1000), %s times the sealing alone\n",
                RunCollector::figure(collector.time("SealAndCutFiveMegabytes"), "%.1f").c_str(),
                RunCollector::figure(collector.time("SendFiveMegabytesToThePhone"), "%.1f").c_str(),
                RunCollector::figure(collector.ratio("SendFiveMegabytesToThePhone", "SealAndCutFiveMegabytes"), "%.1f")
                    .c_str());
    RelayOnTheChannel::shared().reset();
    return collector.anyFailed() ? 1 : 0;
}
