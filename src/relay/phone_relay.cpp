// The relay host: its socket's life, and the road of one request from the
// channel to the reply broadcasts. Log lines name the op and the reason only;
// payloads, keys and signatures never reach the log.

#include "relay/phone_relay.h"

#include "relay/pairing_records.h"
#include "relay/payload.h"
#include "relay/record_coding.h"
#include "relay/relay_devices.h"

#include "account/supabase_auth.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/log.h"

#include <QUuid>

namespace MacLink {

namespace {

// How many requests of one device may wait for their answers at once.
constexpr int waitingPerDevice = 32;

// What a sealed refusal says in the clear: the reason is inside the box.
const QString sealedRefusalHint = QStringLiteral("Your computer refused that. Update Tavrin on this device to see why.");

} // namespace

PhoneRelay::PhoneRelay(Setup setup, QObject* parent)
    : QObject(parent),
      m_defaults(setup.defaults),
      m_devices(setup.devices),
      m_dispatcher(std::move(setup.checkouts)),
      m_timing(setup.timing),
      m_name(setup.name.isEmpty() ? QStringLiteral("Computer") : std::move(setup.name)),
      m_keepAwake(std::move(setup.keepAwake))
{
}

PhoneRelay::~PhoneRelay() = default;

void PhoneRelay::watch(SupabaseAuth& account)
{
    m_account = &account;
    // A vault that failed is read again only at the next change of the
    // settings or the sign-in: trying again on its own would ask a refusing
    // keychain without end.
    connect(&m_devices, &RelayDevices::vaultChanged, this, [this] {
        if (m_devices.vault() == RelayDevices::Vault::open)
            setRelay();
    });
    connect(&account, &SupabaseAuth::phaseChanged, this, &PhoneRelay::setRelay);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == DefaultsKeys::relayEnabled || key == DefaultsKeys::relayKeepAwake)
            setRelay();
    });
    setRelay();
}

void PhoneRelay::setRelay()
{
    const bool wanted = m_defaults.boolValue(DefaultsKeys::relayEnabled).value_or(DefaultsKeys::relayEnabledAbsent) &&
                        m_account && m_account->phase().kind == SupabaseAuth::Phase::Kind::signedIn;
    if (wanted && m_devices.vault() != RelayDevices::Vault::open) {
        // The keychain is asked only now, and off the interface thread; the
        // relay starts once it has answered.
        m_devices.openVault();
    } else if (wanted && !m_socket) {
        m_socket = std::make_unique<RelaySocket>(
            *m_account, m_devices.macID(),
            RelaySocket::Callbacks{.track = [this] { return hello(); },
                                   .received = [this](const QString& event,
                                                      const QJsonObject& payload) { receive(event, payload); }},
            m_timing);
        m_socket->start();
        qCInfo(lcRelay, "Relay on");
    } else if (!wanted && m_socket) {
        m_socket->stop();
        m_socket.reset();
        m_dispatcher.relayOff();
        qCInfo(lcRelay, "Relay off");
    }
    m_keepAwake.setWanted(m_socket &&
                          m_defaults.boolValue(DefaultsKeys::relayKeepAwake).value_or(DefaultsKeys::relayKeepAwakeAbsent));
}

void PhoneRelay::wake()
{
    if (!m_socket)
        return;
    m_socket->stop();
    m_socket->start();
}

QJsonObject PhoneRelay::hello() const
{
    return {{QStringLiteral("device"), m_devices.macID()},
            {QStringLiteral("kind"), QStringLiteral("mac")},
            {QStringLiteral("name"), m_name},
            {QStringLiteral("checkouts"), m_dispatcher.checkouts().size()}};
}

void PhoneRelay::receive(const QString& event, const QJsonObject& payload)
{
    if (event != u"request")
        return;
    const auto envelope = decodeRecord<Envelope>(payload);
    if (!envelope || envelope->to != m_devices.macID())
        return;
    if (const auto whole = m_assembler.add(*envelope, QDateTime::currentDateTimeUtc()))
        handle(*whole);
}

Addressing PhoneRelay::replyTo(const Envelope& first) const
{
    return {.id = first.id, .to = first.from, .from = m_devices.macID(), .op = first.op};
}

void PhoneRelay::handle(const Message& parts)
{
    if (parts.isEmpty())
        return;
    const Envelope& first = parts.front();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    switch (first.op) {
    case Op::pair: {
        const auto nonce = m_devices.handlePair(parts, now);
        if (!nonce)
            return refuse(first, nonce.error().message(), std::nullopt);
        return reply(first, encodeRecord(PairChallenge{*nonce}), std::nullopt);
    }
    case Op::pairReveal:
        // The user's answer may come much later; the relay may be gone by then.
        return m_devices.handlePairReveal(
            parts, now, [relay = QPointer(this), first](RelayDevices::SealKeyResult key) {
                if (!relay)
                    return;
                if (!key)
                    return relay->refuse(first, key.error().message(), std::nullopt);
                relay->reply(first, encodeRecord(Done()), *key);
            });
    case Op::macKey: {
        const MacKeyReply reply{.key = QString::fromLatin1(m_devices.agreement().publicKey().x963().toBase64()),
                                .pairing = MacKeyReply::scheme};
        return PhoneRelay::reply(first, encodeRecord(reply), std::nullopt);
    }
    case Op::checkouts:
    case Op::tree:
    case Op::read:
    case Op::save:
    case Op::fileAction:
    case Op::startSession:
    case Op::sessionEvents:
    case Op::sendMessage:
    case Op::answer:
    case Op::interrupt:
    case Op::endSession:
    case Op::sessions:
    case Op::history:
    case Op::previews:
    case Op::startServer:
    case Op::stopServer:
    case Op::openConversation:
    case Op::pullRequest:
    case Op::search:
    case Op::handToAgent:
        break;
    }
    const auto opened = m_devices.openRequest(parts, now);
    if (!opened)
        return sendRefusal(opened.error(), first);
    // A device that floods the link is answered at once rather than queue
    // work on the pool without end and hold every other request up.
    if (m_waiting.value(first.from) >= waitingPerDevice)
        return refuse(first, QStringLiteral("This device sent too many requests at once. Try again in a moment."),
                      opened->sealKey);
    ++m_waiting[first.from];
    // The answer may come after other requests': the relay may be gone by then.
    m_dispatcher.respond(first.op, opened->message,
                         [relay = QPointer(this), first, sealKey = opened->sealKey](
                             const std::expected<QJsonValue, LinkError>& answer) {
                             if (!relay)
                                 return;
                             if (--relay->m_waiting[first.from] == 0)
                                 relay->m_waiting.remove(first.from);
                             if (!answer)
                                 return relay->refuse(first, answer.error().message(), sealKey);
                             relay->reply(first, *answer, sealKey);
                         });
}

void PhoneRelay::refuse(const Envelope& first, const QString& why, std::optional<QByteArray> sealKey)
{
    qCInfo(lcRelay, "Relay refused %s: %s", qUtf8Printable(enumName(first.op)), qUtf8Printable(why));
    sendRefusal({.message = why, .sealKey = std::move(sealKey)}, first);
}

void PhoneRelay::reply(const Envelope& first, const QJsonValue& record, std::optional<QByteArray> sealKey)
{
    const auto envelopes = writeMessage(record, replyTo(first), {.sealKey = sealKey});
    if (!envelopes)
        return refuse(first, envelopes.error().message(), std::move(sealKey));
    sendReplies(*envelopes);
}

void PhoneRelay::sendRefusal(const RequestRefusal& refusal, const Envelope& first)
{
    const auto envelopes = PhoneRelay::refusal(refusal, first);
    if (!envelopes) {
        qCInfo(lcRelay, "Relay sent no refusal of %s: %s", qUtf8Printable(enumName(first.op)),
               qUtf8Printable(envelopes.error().message()));
        return;
    }
    sendReplies(*envelopes);
}

std::expected<Message, LinkError> PhoneRelay::refusal(const RequestRefusal& refusal, const Envelope& first) const
{
    const bool sealed = refusal.sealKey.has_value();
    auto envelopes = writeMessage(encodeRecord(Refusal{sealed ? refusal.message : QString()}), replyTo(first),
                                  {.sealKey = refusal.sealKey, .refusal = sealed ? sealedRefusalHint : refusal.message});
    if (envelopes && refusal.unpaired)
        for (Envelope& envelope : *envelopes)
            envelope.unpaired = true;
    return envelopes;
}

void PhoneRelay::pushEvent(const Event& event)
{
    if (!m_socket)
        return;
    const QJsonObject record = encodeRecord(event);
    for (const RelayDevices::Device& device : m_devices.devices()) {
        const std::optional<QByteArray> key = m_devices.sealKey(device.id);
        if (!key)
            continue;
        const Addressing addressing{.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
                                    .to = device.id,
                                    .from = m_devices.macID(),
                                    .op = Op::sessionEvents};
        // A device whose envelopes cannot be sealed gets nothing this time.
        const auto envelopes = writeMessage(record, addressing, {.sealKey = *key});
        for (const Envelope& envelope : envelopes.value_or(Message()))
            (void)m_socket->broadcast(QStringLiteral("session"), encodeRecord(envelope));
    }
}

void PhoneRelay::sendReplies(const Message& envelopes)
{
    // Read for every envelope: a relay turned off meanwhile sends nothing.
    for (const Envelope& envelope : envelopes)
        if (m_socket)
            (void)m_socket->broadcast(QStringLiteral("reply"), encodeRecord(envelope));
}

} // namespace MacLink

#include "moc_phone_relay.cpp"
