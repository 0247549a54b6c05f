#pragma once

#include "agents/agent_event.h"
#include "agents/commands_allowed.h"
#include "agents/pasted_pictures.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class ClaudeSessions;
class HeadlessSessions;
struct AgentAttachment;
struct HeadlessSession;

// What the user does at the chat of one checkout, without a widget: the
// message being written and the files that go with it, sending it to the
// checkout's headless agent (starting one, or taking the conversation over
// from the agent in the checkout's terminal), stopping a turn, answering the
// agent's permission requests and questions by their request ids, and the
// repository's permission to run commands without asking. A failure of any
// of these is kept as `problem`, and the message stays for another try.
class ChatDesk : public QObject {
    Q_OBJECT

public:
    ChatDesk(HeadlessSessions& chats, ClaudeSessions& terminals, std::optional<CommandsAllowed> grants,
             QString checkout, QObject* parent = nullptr);

    const QString& checkout() const { return m_checkout; }
    // The session the chat shows, if any.
    const HeadlessSession* session() const;

    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    // The files in the order they were added, each once.
    const QStringList& attachments() const { return m_attachments; }
    const std::optional<QString>& problem() const { return m_problem; }

    // Something to send: text beyond blanks, or a file.
    bool canSend() const;
    // The agent works and there is nothing to send: stopping is offered.
    bool offersStop() const;
    // Sends the message; reading the attached pictures goes first, off the
    // interface thread.
    void send();
    void stop();

    void attach(const QStringList& paths);
    void detach(const QString& path);
    // Keeps the local files among dropped addresses; the drop is taken
    // whatever they were.
    bool dropFiles(const QList<QUrl>& urls);
    // A pasted picture is kept as a file and attached; its path.
    std::optional<QString> pastePicture(const QImage& image);
    const PastedPictures& pictures() const { return m_pictures; }

    // The first request the agent waits on, and how many more wait after it.
    std::optional<AgentEvent> firstAsk() const;
    int otherAsks() const;
    // Allows or denies a permission request.
    void answerApproval(const AgentEvent& ask, bool allow);
    // Answers a question request; nothing when the user skipped it.
    void answerQuestion(const AgentEvent& ask, const std::optional<QMap<QString, QString>>& answers);

    // The agent runs commands in this repository without asking.
    bool allowedHere() const;
    // Grants or takes back the repository; granting lets through every
    // permission request already waiting, and leaves the questions.
    void setAllowedHere(bool allowed);
    // The repository's name, as the permission check box says it.
    QString repositoryName() const;

Q_SIGNALS:
    void changed();

private:
    void deliver(const QString& text, const QList<AgentAttachment>& attachments);
    void continueFromTerminal(const QString& conversation, const QString& title, const QString& text,
                              const QList<AgentAttachment>& attachments);
    bool answer(const QString& id, const AgentEvent& ask, bool allow,
                const std::optional<QMap<QString, QString>>& answers);
    void setProblem(std::optional<QString> problem);

    HeadlessSessions& m_chats;
    ClaudeSessions& m_terminals;
    std::optional<CommandsAllowed> m_grants;
    QString m_checkout;
    QString m_draft;
    QStringList m_attachments;
    std::optional<QString> m_problem;
    // Pictures are being read for a message: another send waits.
    bool m_sending = false;
    PastedPictures m_pictures;
};
