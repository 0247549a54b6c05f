/*
 * Translates between the phone link's records and the headless sessions' own types: a request is
 * handed to the session registry, and what comes back is converted for the phone. Messages pass
 * through a queue, because the files attached to them are read first and the messages must still
 * reach the registry in the order they were sent. The listing of saved conversations reads the
 * disk, so it is put together in the background from copies of its inputs.
 */
#include "bench/phone_agent_desk.h"

#include "agents/claude_history.h"
#include "agents/headless_sessions.h"
#include "agents/picture_attachment.h"
#include "agents/transcript_lines.h"
#include "git/git_repository.h"
#include "platform/background_work.h"

#include <QFileInfo>

using namespace MacLink;

namespace {

// How many saved conversations the phone is shown per group of folders.
constexpr int phoneHistoryLimit = 20;

// Whatever the registry's reason, the phone gets the one kind `refused`; only the message tells
// the cases apart.
LinkError refusedBy(const HeadlessError& error)
{
    return LinkError(LinkError::Kind::refused, error.message);
}

template <typename Value> std::expected<Value, LinkError> onLink(std::expected<Value, HeadlessError> outcome)
{
    if (!outcome)
        return std::unexpected(refusedBy(outcome.error()));
    // A void outcome has no value to move out, so it needs its own branch; `if constexpr` keeps
    // the other one from being compiled for it.
    if constexpr (std::is_void_v<Value>)
        return {};
    else
        return std::move(*outcome);
}

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. The return after it covers a value outside the enumerators, which reads as idle.
SessionStatus phoneStatus(AgentSessionStatus status)
{
    switch (status) {
    case AgentSessionStatus::idle:
        return SessionStatus::idle;
    case AgentSessionStatus::working:
        return SessionStatus::working;
    case AgentSessionStatus::waiting:
        return SessionStatus::waiting;
    case AgentSessionStatus::ended:
        return SessionStatus::ended;
    }
    return SessionStatus::idle;
}

// Built like phoneStatus(): one case per kind and no default, with a value outside the enumerators
// read as a note.
Event::Kind phoneKind(AgentEvent::Kind kind)
{
    switch (kind) {
    case AgentEvent::Kind::claude:
        return Event::Kind::claude;
    case AgentEvent::Kind::you:
        return Event::Kind::you;
    case AgentEvent::Kind::tool:
        return Event::Kind::tool;
    case AgentEvent::Kind::result:
        return Event::Kind::result;
    case AgentEvent::Kind::ask:
        return Event::Kind::ask;
    case AgentEvent::Kind::answered:
        return Event::Kind::answered;
    case AgentEvent::Kind::status:
        return Event::Kind::status;
    case AgentEvent::Kind::note:
        return Event::Kind::note;
    }
    return Event::Kind::note;
}

Question phoneQuestion(const AgentQuestion& asked)
{
    Question question{.question = asked.question, .header = asked.header, .multiSelect = asked.multiSelect};
    for (const AgentOption& option : asked.options)
        question.options << QuestionOption{.label = option.label, .description = option.description};
    return question;
}

// The branch comes from the caller instead of from `saved`, because savedConversations() leaves it
// out for one group and may put a folder name in its place for the other.
Conversation phoneConversation(const ClaudeHistory::Conversation& saved, std::optional<QString> branch)
{
    return {.id = saved.id,
            .title = saved.title,
            .updated = saved.updated,
            .turns = saved.turns,
            .branch = std::move(branch)};
}

} // namespace

// Keeps a reference to the registry, which must therefore outlive the desk.
PhoneAgentDesk::PhoneAgentDesk(HeadlessSessions& sessions, QString home) : m_sessions(sessions), m_home(std::move(home))
{}

Event PhoneAgentDesk::phoneEvent(const AgentEvent& event)
{
    // Optional fields stay optional: an event without an approval reaches the phone with `allow`
    // unset, which differs from false. Approval::allow gives true, any other approval false.
    Event phone{.session = event.session,
                .seq = event.seq,
                .kind = phoneKind(event.kind),
                .text = event.text,
                .id = event.id,
                .name = event.name,
                .request = event.request,
                .allow = event.approval.transform([](Approval approval) { return approval == Approval::allow; }),
                .failed = event.failed,
                .status = event.status ? std::optional(phoneStatus(*event.status)) : std::nullopt};
    // An event without questions keeps the field unset, while one with an empty list gets an empty
    // list.
    if (event.questions) {
        phone.questions.emplace();
        for (const AgentQuestion& question : *event.questions)
            phone.questions->append(phoneQuestion(question));
    }
    return phone;
}

std::expected<QString, LinkError> PhoneAgentDesk::start(const QString& checkout, const QString& prompt,
                                                        const std::optional<QString>& resume)
{
    return onLink(m_sessions.start(prompt, resume, {}, HeadlessSessions::Turn::phone, checkout));
}

std::expected<QList<Event>, LinkError> PhoneAgentDesk::eventsAfter(const QString& session, qint64 after) const
{
    const auto events = m_sessions.eventsAfter(session, after);
    // onLink() passes a value through unchanged, but here the list's element type changes too, so
    // the error is converted by hand.
    if (!events)
        return std::unexpected(refusedBy(events.error()));
    QList<Event> phone;
    for (const AgentEvent& event : *events)
        phone << phoneEvent(event);
    return phone;
}

void PhoneAgentDesk::send(const QString& session, const QString& text, const QStringList& files, Sent done)
{
    // Only a turn that finds the queue empty starts the reading. With A and then B sent at once, A
    // makes the size 1 and starts; B makes it 2 and just waits, until the end of A's read starts
    // it.
    m_turns.push_back({session, text, files, std::move(done)});
    if (m_turns.size() == 1)
        sendFirst();
}

void PhoneAgentDesk::sendFirst()
{
    // Pictures reach the agent as pictures, as those attached at the desk
    // do; other files as their paths.
    PictureAttachment::readAll(&m_reads, m_turns.front().files, [this](QList<AgentAttachment> attachments) {
        // The front is still the turn whose files were read: send() adds at the back, and turns
        // are removed only here. It is moved out first because pop_front() destroys the element.
        Turn turn = std::move(m_turns.front());
        m_turns.pop_front();
        const auto sent = m_sessions.sendMessage(turn.session, turn.text, attachments, HeadlessSessions::Turn::phone);
        // The next read starts before `done` is called. `done` may call send() again, and on an
        // empty queue that starts a read itself; a check made after it would find that turn
        // waiting and start it a second time.
        if (!m_turns.empty())
            sendFirst();
        turn.done(onLink(sent));
    });
}

std::expected<void, LinkError> PhoneAgentDesk::answer(const AnswerRequest& answer)
{
    // Turns the phone's yes or no back into an Approval, the reverse of what phoneEvent() does.
    return onLink(m_sessions.answer(answer.session, answer.request, answer.allow ? Approval::allow : Approval::deny,
                                    answer.answers));
}

std::expected<void, LinkError> PhoneAgentDesk::interrupt(const QString& session)
{
    return onLink(m_sessions.interrupt(session));
}

std::expected<void, LinkError> PhoneAgentDesk::end(const QString& session)
{
    return onLink(m_sessions.end(session));
}

QList<SessionSummary> PhoneAgentDesk::sessions() const
{
    QList<SessionSummary> summaries;
    for (const HeadlessSession* session : m_sessions.all())
        summaries << SessionSummary{.id = session->id,
                                    .checkout = session->checkout,
                                    .title = session->title,
                                    .status = phoneStatus(session->status),
                                    .started = session->started,
                                    .updated = session->updated};
    return summaries;
}

// The job holds its own copies of the checkout and the home folder and calls a static function, so
// it never reads the desk's members from the background.
void PhoneAgentDesk::history(const QString& checkout, std::function<void(QList<Conversation>)> done) const
{
    // The registry lives as long as the app: the listing lands while it does.
    runInBackground(
        &m_sessions, [checkout, home = m_home] { return savedConversations(checkout, home); }, std::move(done),
        PoolPriority::userInitiated);
}

QList<Conversation> PhoneAgentDesk::savedConversations(const QString& checkout, const QString& home)
{
    // All worktrees of the repository are searched, so conversations held in a sibling worktree
    // are found too. `branch` is that of the worktree at `checkout`, and stays unset if none
    // matches.
    QStringList roots;
    std::optional<QString> branch;
    if (const auto repository = GitRepository::open(checkout)) {
        // Both sides of the comparison are standardized, so a folder written in two ways can still
        // match.
        const QString here = TranscriptLines::standardized(checkout);
        for (const GitRepository::Worktree& worktree : (*repository)->worktrees()) {
            roots << worktree.path;
            if (TranscriptLines::standardized(worktree.path) == here)
                branch = worktree.branch;
        }
    }
    // A folder that is not in a repository, or whose repository lists no worktrees, is searched by
    // itself.
    if (roots.isEmpty())
        roots << checkout;
    const ClaudeHistory::Split split = ClaudeHistory::split(
        ClaudeHistory::claudeConversations(checkout, roots, home, phoneHistoryLimit), checkout, branch);
    QList<Conversation> conversations;
    // The checkout's own conversations come first and carry no branch.
    for (const ClaudeHistory::Conversation& saved : split.current)
        conversations << phoneConversation(saved, std::nullopt);
    // The others are labelled by where they took place: the saved branch, else the last part of
    // the saved folder, else nothing. With no branch and the folder /work/app-fix, the label is
    // "app-fix".
    for (const ClaudeHistory::Conversation& saved : split.others)
        conversations << phoneConversation(saved, saved.branch   ? saved.branch
                                                  : saved.folder ? std::optional(QFileInfo(*saved.folder).fileName())
                                                                 : std::nullopt);
    return conversations;
}

std::expected<QString, LinkError> PhoneAgentDesk::openConversation(const QString& checkout, const QString& conversation,
                                                                   const std::optional<QString>& title)
{
    return onLink(m_sessions.openConversation(conversation, title, checkout));
}

std::optional<AgentDesk::Chat> PhoneAgentDesk::chat(const QString& checkout) const
{
    // The session is looked up by checkout here, not by session id as in send() or end().
    const HeadlessSession* session = m_sessions.session(checkout);
    if (!session)
        return std::nullopt;
    return Chat{.id = session->id, .lastHeard = session->lastHeard};
}

bool PhoneAgentDesk::agentRunsInTerminal(const QString& checkout) const
{
    const std::optional<HeadlessSessions::TerminalAgent> terminal = m_sessions.terminal(checkout);
    // A terminal whose agent has stopped counts the same as no terminal.
    if (!terminal || !terminal->running)
        return false;
    // Codex counts as soon as it runs. Another agent counts only once the terminal's conversation
    // for this checkout is known.
    return terminal->agent == CodingAgent::codex || m_sessions.terminalConversation(checkout).has_value();
}
