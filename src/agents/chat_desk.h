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
// message being written and the files that go with it (kept in the
// registry's drafts, so they outlive the chat on screen), sending it to the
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

    QString draft() const;
    void setDraft(const QString& draft);
    // The files in the order they were added, each once.
    QStringList attachments() const;
    const std::optional<QString>& problem() const { return m_problem; }
    void setProblem(std::optional<QString> problem);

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

    // Allows or denies a permission request.
    void answerApproval(const AgentEvent& ask, Approval approval);
    // Answers a question request; nothing when the user skipped it.
    void answerQuestion(const AgentEvent& ask, const std::optional<QMap<QString, QString>>& answers);

    // The agent runs commands in this repository without asking.
    bool allowedHere() const;
    // Whether the permission can be given here at all.
    bool canAllow() const { return m_grants.has_value(); }
    // Grants or takes back the repository; granting lets through every
    // permission request already waiting, and leaves the questions.
    void setAllowedHere(bool allowed);
    // The name of the repository of `checkout`, as the permission check box
    // and the History menu say it: its main checkout's folder.
    static QString repositoryName(const QString& checkout);

Q_SIGNALS:
    // The message, its files, the problem or the permission changed.
    void changed();

private:
    void deliver(const QString& text, const QList<AgentAttachment>& attachments);
    void continueFromTerminal(const QString& conversation, const QString& title, const QString& text,
                              const QList<AgentAttachment>& attachments);
    bool answer(const QString& id, const AgentEvent& ask, Approval approval,
                const std::optional<QMap<QString, QString>>& answers);
    void store(const QString& text, const QStringList& attachments);

    HeadlessSessions& m_chats;
    ClaudeSessions& m_terminals;
    std::optional<CommandsAllowed> m_grants;
    QString m_checkout;
    std::optional<QString> m_problem;
    // Pictures are being read for a message: another send waits.
    bool m_sending = false;
    PastedPictures m_pictures;
};
