#pragma once

#include "relay/link_error.h"
#include "relay/reply_records.h"
#include "relay/request_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace MacLink {

// The app's headless agent sessions as the phone reaches them: the chat
// view's own registry, so a session started from the phone shows at the desk
// and the other way round. The relay cannot reach the agents' library, so the
// bench lends an implementation. Checkouts are folder paths the relay has
// already found among those it offers; refusals carry the sentence the phone
// shows.
class AgentDesk {
public:
    virtual ~AgentDesk() = default;

    // A new session in `checkout` whose agent starts on `prompt`, or resumes
    // the saved conversation `resume`; its id.
    virtual std::expected<QString, LinkError> start(const QString& checkout, const QString& prompt,
                                                    const std::optional<QString>& resume) = 0;
    // The session's events numbered after `after`, oldest first.
    virtual std::expected<QList<Event>, LinkError> eventsAfter(const QString& session, qint64 after) const = 0;
    // A turn of `text` with the attached `files` (paths on this computer); a
    // blank turn without files sends nothing. An agent that ended is started
    // again on its conversation first. The pictures among the files are read
    // off the interface thread, so the outcome comes to `done` later, on it;
    // turns reach the agent in the order they were sent.
    using Sent = std::function<void(std::expected<void, LinkError>)>;
    virtual void send(const QString& session, const QString& text, const QStringList& files, Sent done) = 0;
    virtual std::expected<void, LinkError> answer(const AnswerRequest& answer) = 0;
    virtual std::expected<void, LinkError> interrupt(const QString& session) = 0;
    // Ends the session's agent; the session stays, with its conversation.
    virtual std::expected<void, LinkError> end(const QString& session) = 0;
    // Every session, in no order.
    virtual QList<SessionSummary> sessions() const = 0;
    // Reads the checkout's saved conversations off the interface thread and
    // hands them to `done` on it: its branch's first, without a branch, then
    // the other branches', each naming its branch or folder.
    virtual void history(const QString& checkout, std::function<void(QList<Conversation>)> done) const = 0;
    // The session holding the saved conversation; a new one, read from its
    // transcript, when none does.
    virtual std::expected<QString, LinkError> openConversation(const QString& checkout, const QString& conversation,
                                                               const std::optional<QString>& title) = 0;

    // The session the checkout's chat view shows, and when its agent was last heard.
    struct Chat {
        QString id;
        std::optional<QDateTime> lastHeard;
    };
    virtual std::optional<Chat> chat(const QString& checkout) const = 0;
    // Whether the checkout's terminal agent takes a task handed over there:
    // Codex, or Claude on a conversation that can be named already.
    virtual bool agentRunsInTerminal(const QString& checkout) const = 0;
};

} // namespace MacLink
