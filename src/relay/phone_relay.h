#pragma once

#include "relay/assembler.h"
#include "relay/keep_awake.h"
#include "relay/payload.h"
#include "relay/relay_socket.h"
#include "relay/request_dispatcher.h"

#include <QPointer>

#include <memory>

class Defaults;
class SupabaseAuth;

namespace MacLink {

class PhoneAgents;
class RelayDevices;
struct RequestRefusal;

// This computer's end of the phone link. While the user has the relay on
// and the account is signed in it keeps a relay socket on the account's
// channel, joins the parts of each request addressed to it, answers the
// pairing operations, admits and opens every other request through the
// registry of paired devices, and sends each answer or refusal back as
// "reply" broadcasts, sealed for the device whenever its key is held. Lives
// on the interface thread.
class PhoneRelay : public QObject {
    Q_OBJECT

public:
    struct Setup {
        Defaults& defaults;
        RelayDevices& devices;
        RequestDispatcher::Checkouts checkouts;
        RealtimeChannel::Timing timing = {};
        // The name the phone shows for this computer.
        QString name;
        KeepAwake::Setup keepAwake = {};
    };

    explicit PhoneRelay(Setup setup, QObject* parent = nullptr);
    ~PhoneRelay() override;

    // Follows the account's sign-in and the relay setting from now on.
    void watch(SupabaseAuth& account);
    // Turns the relay on or off from the setting and the sign-in, and keeps
    // the computer awake while it runs when the user asked; repeated calls
    // keep a running socket as it is.
    void setRelay();
    // The computer woke: a running channel is opened afresh at once, as the
    // one from before the sleep is most likely dead.
    void wake();

    const RelaySocket* socket() const { return m_socket.get(); }
    // The operations' switch, to give it the services it serves them with.
    RequestDispatcher& dispatcher() { return m_dispatcher; }
    const KeepAwake& keepAwake() const { return m_keepAwake; }
    // Answers the agent-session operations through `agents` from now on.
    void serveAgents(PhoneAgents* agents) { m_dispatcher.serveAgents(agents); }
    // Sends an event an agent session recorded to every allowed device whose
    // key is held, sealed for each; while the relay is off it is dropped, and
    // the phone asks for what it missed by number.
    void pushEvent(const Event& event);
    // What the socket announces after each join.
    QJsonObject hello() const;

    // A broadcast from the channel: only requests for this computer count.
    void receive(const QString& event, const QJsonObject& payload);
    // A complete request, answered on the channel whatever becomes of it.
    void handle(const Message& parts);
    // The envelopes refusing the request whose first part is `first`:
    // sealed, with the reason inside, when a key is given; plain, with the
    // reason in `error`, otherwise.
    std::expected<Message, LinkError> refusal(const RequestRefusal& refusal, const Envelope& first) const;

private:
    // Logs the failure of `first` and sends its refusal.
    void refuse(const Envelope& first, const QString& why, std::optional<QByteArray> sealKey);
    // Sends `record` as the answer to `first`; an answer that cannot be
    // written is refused instead, and a refusal that cannot be written is
    // not sent at all.
    void reply(const Envelope& first, const QJsonValue& record, std::optional<QByteArray> sealKey);
    void sendRefusal(const RequestRefusal& refusal, const Envelope& first);
    void sendReplies(const Message& envelopes);
    Addressing replyTo(const Envelope& first) const;

    Defaults& m_defaults;
    RelayDevices& m_devices;
    RequestDispatcher m_dispatcher;
    RealtimeChannel::Timing m_timing;
    QString m_name;
    QPointer<SupabaseAuth> m_account;
    std::unique_ptr<RelaySocket> m_socket;
    Assembler m_assembler;
    // Admitted requests still waiting for their answers, by device.
    QHash<QString, int> m_waiting;
    KeepAwake m_keepAwake;
};

} // namespace MacLink
