#pragma once

#include "relay/agent_desk.h"

#include "agents/agent_event.h"

#include <QObject>

#include <deque>

class HeadlessSessions;

// The app's headless sessions lent to the phone link: the phone's requests
// become the registry's own operations, so a session started from the phone
// is the one the chat view shows, and the registry's events and statuses
// become the link's records.
class PhoneAgentDesk : public MacLink::AgentDesk {
public:
    // `home` holds the agent's saved conversations.
    PhoneAgentDesk(HeadlessSessions& sessions, QString home);

    std::expected<QString, MacLink::LinkError> start(const QString& checkout, const QString& prompt,
                                                     const std::optional<QString>& resume) override;
    std::expected<QList<MacLink::Event>, MacLink::LinkError> eventsAfter(const QString& session,
                                                                         qint64 after) const override;
    void send(const QString& session, const QString& text, const QStringList& files, Sent done) override;
    std::expected<void, MacLink::LinkError> answer(const MacLink::AnswerRequest& answer) override;
    std::expected<void, MacLink::LinkError> interrupt(const QString& session) override;
    std::expected<void, MacLink::LinkError> end(const QString& session) override;
    QList<MacLink::SessionSummary> sessions() const override;
    void history(const QString& checkout, std::function<void(QList<MacLink::Conversation>)> done) const override;
    std::expected<QString, MacLink::LinkError> openConversation(const QString& checkout, const QString& conversation,
                                                                const std::optional<QString>& title) override;
    std::optional<Chat> chat(const QString& checkout) const override;
    bool agentRunsInTerminal(const QString& checkout) const override;

    // An event of the registry as the phone reads it.
    static MacLink::Event phoneEvent(const AgentEvent& event);
    // The checkout's saved conversations as the phone lists them; reads the disk.
    static QList<MacLink::Conversation> savedConversations(const QString& checkout, const QString& home);

private:
    struct Turn {
        QString session;
        QString text;
        QStringList files;
        Sent done;
    };
    // Reads the first waiting turn's pictures, then sends it and the next.
    void sendFirst();

    HeadlessSessions& m_sessions;
    QString m_home;
    // Turns whose pictures are being read, oldest first: one is read at a
    // time, so a turn without pictures never overtakes one with them.
    std::deque<Turn> m_turns;
    // Owns the reads, so a read that ends after the desk is gone is dropped.
    QObject m_reads;
};
