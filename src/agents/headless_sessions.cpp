/*
 * Starts agents as child processes behind the login shell, writes turns, answers and stop requests
 * to their standard input, and records what happens as events on their sessions. A first prompt
 * and a later message take the same path: check that a resumed conversation is free, launch if no
 * agent runs, then send(). Sending needs a process in place, because write() drops a line when
 * there is none. Process callbacks and timers hold a session's id and look it up again, so a
 * session dropped meanwhile is simply not found. Events go through pushed(), which records first
 * and emits second.
 */
#include "agents/headless_sessions.h"

#include "agents/agent_command_line.h"
#include "agents/claude_sessions.h"
#include "agents/hook_settings.h"
#include "agents/transcript_lines.h"
#include "code/workspace/agent_signal.h"
#include "platform/log.h"
#include "platform/process_groups.h"
#include "platform/uuid_text.h"
#include "terminal/terminal_environment.h"
#include "text/tools.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A title made from a prompt keeps this many characters.
constexpr qsizetype headlessTitleLength = 80;

// The loop returns on its first pass, so the title is the first non-empty line: "Fix it\nthen
// test" becomes "Fix it". Without text the first attachment's file name is used, and the fixed
// word only when there is neither.
QString headlessTitle(const QString& prompt, const QList<AgentAttachment>& attachments)
{
    for (const QString& line : prompt.split(u'\n', Qt::SkipEmptyParts))
        return TranscriptLines::firstCharacters(line, headlessTitleLength);
    if (!attachments.isEmpty())
        return QFileInfo(attachments.first().path).fileName();
    return u"Claude"_s;
}

Tools::Environment headlessVariables(const QProcessEnvironment& environment)
{
    Tools::Environment variables;
    for (const QString& name : environment.keys())
        variables.insert(name, environment.value(name));
    return variables;
}

// Waiting counts as being in a turn: the agent has stopped for an answer but has not finished what
// it was sent.
bool inTurn(AgentSessionStatus status)
{
    return status == AgentSessionStatus::working || status == AgentSessionStatus::waiting;
}

} // namespace

QProcessEnvironment HeadlessSessions::agentEnvironment(const QProcessEnvironment& inherited,
                                                       const std::optional<QString>& program, const QString& checkout)
{
    QProcessEnvironment environment;
    for (const QString& variable : TerminalEnvironment::build(inherited)) {
        // Cut at the first equals sign only, so a value may hold more of them: "A=b=c" gives the
        // name A and the value "b=c".
        const qsizetype equals = variable.indexOf(u'=');
        environment.insert(variable.left(equals), variable.sliced(equals + 1));
    }
    // Set after the copy above, so that these replace what the terminal's environment brought
    // along.
    environment.insert(u"TERM"_s, u"dumb"_s);
    environment.remove(u"COLORTERM"_s);
    environment.insert(u"TAVRIN_ACTIVE_FILE"_s, AgentSignal::activeFilePath(checkout));
    if (program) {
        // The fallback list counts only when no PATH is set at all. A program at /opt/x/claude
        // puts /opt/x in front of whichever list is used.
        const QString path = environment.value(u"PATH"_s, u"/usr/bin:/bin:/usr/sbin:/sbin"_s);
        environment.insert(u"PATH"_s, QFileInfo(*program).path() + u':' + path);
    }
    return environment;
}

// The members are functions rather than values, so the program, shell and environment are looked
// up again at each launch. The stop grace is not named here and keeps its default of three
// seconds.
HeadlessSessions::Host
HeadlessSessions::Host::standard(std::function<CommandsAllowed::Commands(const QString&)> commands)
{
    return {
        .program = [] { return Tools::locate(u"claude"_s, QDateTime::currentDateTimeUtc()); },
        .shell = [] { return Tools::loginShell(); },
        .commands = std::move(commands),
        .environment = [] { return QProcessEnvironment::systemEnvironment(); },
        .home = [] { return QDir::homePath(); },
        .signal =
            [](AgentSignal::Kind signal, const QString& checkout) {
                ClaudeSessions& terminals = ClaudeSessions::shared();
                // When no activity function is set, the signal is handled as if the app were
                // active.
                terminals.handleSignal(signal, checkout, CodingAgent::claude,
                                       terminals.activity ? terminals.activity() : ClaudeSessions::Activity::active);
            },
        .turnEnded =
            [](const QString& checkout) { Q_EMIT ClaudeSessions::shared().turnEnded(ClaudeSessions::key(checkout)); },
        .terminal = [](const QString& checkout) -> std::optional<TerminalAgent> {
            const ClaudeSessions& terminals = ClaudeSessions::shared();
            const ClaudeSession* session = terminals.session(checkout);
            // Nothing means that the checkout has no terminal session; one whose agent has ended
            // is still returned, with `running` false.
            if (!session)
                return std::nullopt;
            return TerminalAgent{.agent = session->agent(),
                                 .running = terminals.isRunning(checkout),
                                 .startedAt = session->startedAt(),
                                 .resuming = session->resuming()};
        }};
}

HeadlessSessions::HeadlessSessions(Host host, QObject* parent) : QObject(parent), m_host(std::move(host)) {}

HeadlessSessions::~HeadlessSessions()
{
    // The agents and what they started do not outlive the app's registry,
    // and their ends reach nobody.
    std::vector<pid_t> groups;
    for (auto& [id, session] : m_sessions)
        if (session->isRunning()) {
            // Disconnected before the groups are stopped, so that no output or exit handler runs
            // on a registry that is being destroyed.
            session->process->disconnect(this);
            groups.push_back(session->process->pid());
        }
    ProcessGroups::stop(groups, m_host.stopGrace);
}

QString HeadlessSessions::unknownSession()
{
    return u"This computer doesn't know that session. Tavrin may have restarted since — start it again from the checkout."_s;
}

// Null for an unknown id. The map owns each session through a pointer, so the address returned
// stays good while other sessions are added, until this one is erased.
HeadlessSession* HeadlessSessions::find(const QString& id) const
{
    const auto found = m_sessions.find(id);
    return found == m_sessions.end() ? nullptr : found->second.get();
}

const HeadlessSession* HeadlessSessions::sessionWithID(const QString& id) const
{
    return find(id);
}

QList<const HeadlessSession*> HeadlessSessions::all() const
{
    QList<const HeadlessSession*> sessions;
    for (const auto& [id, session] : m_sessions)
        sessions << session.get();
    return sessions;
}

const HeadlessSession* HeadlessSessions::session(const QString& checkout) const
{
    // Both sides of the comparison are standardized, so two spellings of one folder that
    // standardize alike find the same session.
    const QString key = TranscriptLines::standardized(checkout);
    // A shown session that was dropped shows nothing, not another one.
    if (const auto shown = m_shown.constFind(key); shown != m_shown.cend())
        return find(*shown);
    const HeadlessSession* newest = nullptr;
    for (const auto& [id, session] : m_sessions)
        if (TranscriptLines::standardized(session->checkout) == key && (!newest || session->updated > newest->updated))
            newest = session.get();
    return newest;
}

// Asking after 0 gives every event still kept. Events trimmed by the limit are left out without
// notice: if 2 to 3001 are kept, the answer to 0 begins at 2.
std::expected<QList<AgentEvent>, HeadlessError> HeadlessSessions::eventsAfter(const QString& id, qint64 after) const
{
    const HeadlessSession* session = find(id);
    if (!session)
        return std::unexpected(HeadlessError{unknownSession()});
    QList<AgentEvent> events;
    for (const AgentEvent& event : session->events)
        if (event.seq > after)
            events << event;
    return events;
}

bool HeadlessSessions::hasLiveSession(const QString& checkout) const
{
    const QString key = TranscriptLines::standardized(checkout);
    return std::ranges::any_of(m_sessions, [&](const auto& entry) {
        const HeadlessSession& session = *entry.second;
        // Both tests are needed: an agent may keep running while idle between turns, and that does
        // not make the session live.
        return TranscriptLines::standardized(session.checkout) == key && session.isRunning() && inTurn(session.status);
    });
}

// Gives one sentence for each checkout, however many of its sessions are in a turn. The session
// met first decides between "working" and "waiting", and the map has no fixed order.
QStringList HeadlessSessions::busyAgents() const
{
    QSet<QString> checkouts;
    QStringList busy;
    for (const auto& [id, session] : m_sessions) {
        if (!session->isRunning() || !inTurn(session->status))
            continue;
        const QString checkout = TranscriptLines::standardized(session->checkout);
        if (checkouts.contains(checkout))
            continue;
        checkouts.insert(checkout);
        busy.append(u"Claude Code in "_s + QFileInfo(session->checkout).fileName() +
                    (session->status == AgentSessionStatus::waiting ? u" is waiting for you"_s : u" is working"_s));
    }
    return busy;
}

int HeadlessSessions::runningCount() const
{
    return int(busyAgents().size());
}

// The prompt and the conversation are checked before made() is called, so refusing either adds no
// session to the registry.
std::expected<QString, HeadlessError> HeadlessSessions::start(const QString& prompt,
                                                              const std::optional<QString>& resuming,
                                                              const QList<AgentAttachment>& attachments, Turn turn,
                                                              const QString& checkout)
{
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty() && attachments.isEmpty())
        return std::unexpected(HeadlessError{u"Tell Claude what to do first."_s});
    if (resuming) {
        // The id ends up in the command text that launch() gives the shell, so it has to parse as
        // a UUID first.
        if (!parseUuid(*resuming))
            return std::unexpected(HeadlessError{u"That isn't a conversation Claude saved."_s});
        if (auto free = checkConversationFree(*resuming, checkout, nullptr); !free)
            return std::unexpected(free.error());
    }
    HeadlessSession& session = made(checkout, headlessTitle(trimmed, attachments), resuming);
    if (auto launched = launch(session, turn); !launched)
        return std::unexpected(launched.error());
    // Must follow launch(): without a process the message would be recorded as sent but never
    // written.
    send(trimmed, attachments, turn, session);
    return session.id;
}

// Looks in three places in turn: this checkout's terminal, the sessions of every checkout, then
// the terminals of the repository's other worktrees. Only a running session blocks the
// conversation; one whose agent has ended may hold the same id.
std::expected<void, HeadlessError> HeadlessSessions::checkConversationFree(const QString& conversation,
                                                                           const QString& checkout,
                                                                           const HeadlessSession* leaveOut) const
{
    if (isInTerminal(conversation, checkout))
        return std::unexpected(HeadlessError{u"That conversation is going on in Claude's terminal on this computer. End it "
                                             "there first, or start a new one."_s});
    for (const auto& [id, other] : m_sessions)
        if (other.get() != leaveOut && other->stream.claudeID == conversation && other->isRunning())
            return std::unexpected(
                HeadlessError{u"That conversation is already going on. Open it there, or start a new one."_s});
    if (const std::optional<QString> elsewhere = conversationElsewhere(conversation, checkout))
        return std::unexpected(HeadlessError{u"That conversation is going on in "_s + QFileInfo(*elsewhere).fileName() +
                                             u" on this computer. End it there first, or start a new one."_s});
    return {};
}

HeadlessSession& HeadlessSessions::made(const QString& checkout, const QString& title,
                                        const std::optional<QString>& conversation)
{
    auto made = std::make_unique<HeadlessSession>();
    // Taken before the pointer moves into the map. It stays valid because the move hands over
    // ownership and leaves the session where it is.
    HeadlessSession& session = *made;
    session.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    session.checkout = checkout;
    session.title = title;
    session.started = session.updated = QDateTime::currentDateTimeUtc();
    // A conversation given here is what launch() later passes on to be resumed; without one the
    // agent is started with no conversation to go back to.
    session.stream = ClaudeStream{.root = checkout, .claudeID = conversation};
    m_sessions.emplace(session.id, std::move(made));
    return session;
}

// Used for a session's first agent and for each later one. The old process is replaced only after
// the new one has started, so a failed launch leaves `process`, `errors` and `ending` as they
// were.
std::expected<void, HeadlessError> HeadlessSessions::launch(HeadlessSession& session, Turn turn)
{
    const QString shell = m_host.shell();
    if (!QFileInfo(shell).isExecutable())
        return std::unexpected(HeadlessError{u"Tavrin couldn't start the login shell "_s + shell + u'.'});
    if (!QFileInfo(session.checkout).isDir())
        return std::unexpected(HeadlessError{u"The folder "_s + session.checkout + u" isn't there any more."_s});
    // Worked out at each launch, so a branch switched while an agent runs counts from the next
    // launch on.
    session.chatOnlyOn = AgentCommandLine::onDefaultBranch(session.checkout);
    const std::optional<QString> program = m_host.program();
    const AgentCommandLine::Files files{.settings = AgentSignal::writeHookSettings(),
                                        .mcpConfig =
                                            AgentCommandLine::writeMCPConfig(AgentCommandLine::executablePath())};
    const QString text = AgentCommandLine::headlessText(program.value_or(u"claude"_s), files, session.stream.claudeID,
                                                        session.chatOnlyOn);

    // A group of its own, so that ending it ends the tools it runs too.
    auto process = ChildProcess::start(
        {.program = shell,
         .arguments = {u"-l"_s, u"-c"_s, text},
         .environment = headlessVariables(agentEnvironment(m_host.environment(), program, session.checkout)),
         .folder = session.checkout},
        {.grace = m_host.stopGrace});
    if (!process)
        return std::unexpected(HeadlessError{process.error().message()});
    // The handlers below capture this copy instead of the session, which may be gone by the time a
    // signal arrives.
    const QString id = session.id;
    ChildProcess* agent = process->get();
    connect(agent, &ChildProcess::output, this, [this, id](const QByteArray& bytes) { handleOutput(bytes, id); });
    connect(agent, &ChildProcess::errorOutput, this, [this, id](const QByteArray& bytes) { handleErrors(bytes, id); });
    connect(agent, &ChildProcess::finished, this, [this, id](ProcessExit exit) { handleExit(id, exit); });
    // Lines are written as the agent takes them; one it no longer reads fails
    // here.
    connect(agent, &ChildProcess::inputFailed, this, [this, id](const QString& why) {
        if (HeadlessSession* session = find(id))
            couldNotReach(why, *session);
    });
    // Ownership is released and the deletion left to the event loop, so the old process is not
    // destroyed while one of its own signals may still be on the stack.
    if (session.process)
        session.process.release()->deleteLater();
    session.process = std::move(*process);
    session.errors.clear();
    // Left set from an agent that was told to end, this would make the new agent's exit look asked
    // for as well.
    session.ending = false;
    session.launched = QDateTime::currentDateTimeUtc();
    // The log says who asked: the phone's sessions belong to the relay's
    // story, this computer's chat to the agents'.
    const QString folder = QFileInfo(session.checkout).fileName();
    switch (turn) {
    case Turn::phone:
        qCInfo(lcRelay).noquote() << "Phone session" << session.id << "started claude in" << folder;
        break;
    case Turn::desk:
        qCInfo(lcAgent).noquote() << "Chat session" << session.id << "started claude in" << folder;
        break;
    }
    return {};
}

// Expects a launched agent. The side of the turn is settled first, because it depends on the
// status before setStatus() changes it: a desk message sent while idle makes a desk turn, one
// added during a phone turn leaves it the phone's.
void HeadlessSessions::send(const QString& text, const QList<AgentAttachment>& attachments, Turn turn,
                            HeadlessSession& session)
{
    // A message added to a running phone turn does not make it a desk turn.
    if (turn == Turn::phone)
        session.deskTurn = false;
    else if (!inTurn(session.status))
        session.deskTurn = true;
    write(ClaudeStream::userMessage(text, attachments), session);
    session.finishedTurn = false;
    QStringList lines;
    if (!text.isEmpty())
        lines << text;
    // Attachments appear in the history by file name, one to a line: "Look" sent with /tmp/a.png
    // is recorded as "Look", then a paperclip and "a.png".
    for (const AgentAttachment& attachment : attachments)
        lines << u"\U0001F4CE "_s + QFileInfo(attachment.path).fileName();
    pushed(AgentEvent{.kind = AgentEvent::Kind::you, .text = lines.join(u'\n')}, session);
    // Adds a status event only if the session was not working already, so a message added in
    // mid-work records just the text above.
    setStatus(AgentSessionStatus::working, session);
}

std::expected<void, HeadlessError> HeadlessSessions::sendMessage(const QString& id, const QString& text,
                                                                 const QList<AgentAttachment>& attachments, Turn turn)
{
    HeadlessSession* session = find(id);
    if (!session)
        return std::unexpected(HeadlessError{unknownSession()});
    const QString trimmed = text.trimmed();
    // Unlike in start(), an empty message is no error: nothing is sent and no agent is launched.
    if (trimmed.isEmpty() && attachments.isEmpty())
        return {};
    if (!session->isRunning()) {
        // While this session had no agent, a terminal or another session may have taken up its
        // conversation, so that is checked again before it is resumed.
        if (session->stream.claudeID)
            if (auto free = checkConversationFree(*session->stream.claudeID, session->checkout, session); !free)
                return std::unexpected(free.error());
        if (auto launched = launch(*session, turn); !launched)
            return std::unexpected(launched.error());
    }
    send(trimmed, attachments, turn, *session);
    return {};
}

std::expected<void, HeadlessError> HeadlessSessions::answer(const QString& id, const QString& request,
                                                            Approval approval,
                                                            const std::optional<QMap<QString, QString>>& answers)
{
    HeadlessSession* session = find(id);
    if (!session)
        return std::unexpected(HeadlessError{unknownSession()});
    // Nothing comes back when the request is no longer open, and then neither a line is written
    // nor an event recorded.
    const std::optional<QByteArray> line = session->stream.respond(request, approval, answers);
    if (!line)
        return std::unexpected(HeadlessError{u"Claude isn't waiting on that any more."_s});
    write(*line, *session);
    // Carries the request's id, by which pendingAsks() matches the answer to its ask.
    pushed(AgentEvent{.kind = AgentEvent::Kind::answered, .request = request, .approval = approval}, *session);
    // With two requests open, the first answer leaves the status alone; the session goes back to
    // working once none is left.
    if (session->stream.asking.isEmpty())
        setStatus(AgentSessionStatus::working, *session);
    return {};
}

// Works in two steps: the agent is asked to stop its turn, and a timer ends it if the turn is
// still stopping when the grace is over. With no agent running there is nothing to stop, and that
// counts as success.
std::expected<void, HeadlessError> HeadlessSessions::interrupt(const QString& id)
{
    HeadlessSession* session = find(id);
    if (!session)
        return std::unexpected(HeadlessError{unknownSession()});
    if (!session->isRunning())
        return {};
    session->stream.isStopping = true;
    write(ClaudeStream::interruptRequest(), *session);
    // The guarded pointer ties the timer to the agent that was asked. If that one has been deleted
    // or replaced by a later launch, the check below returns and the new agent is left alone.
    QTimer::singleShot(m_host.stopGrace, this, [this, id, asked = QPointer(session->process.get())] {
        HeadlessSession* session = find(id);
        // The turn's result answers the stop; an agent that ended needs nothing.
        if (!session || !asked || session->process.get() != asked || !session->isRunning() ||
            !session->stream.isStopping)
            return;
        pushed(AgentEvent{.kind = AgentEvent::Kind::note,
                          .text = u"Claude didn't stop when asked, so Tavrin ended it."_s},
               *session);
        // Ending has a grace of its own, so with three seconds each an agent that ignores both
        // requests can last about six.
        endAgent(*session);
    });
    return {};
}

std::expected<void, HeadlessError> HeadlessSessions::end(const QString& id)
{
    HeadlessSession* session = find(id);
    if (!session)
        return std::unexpected(HeadlessError{unknownSession()});
    endAgent(*session);
    return {};
}

void HeadlessSessions::stopSessions(const QString& checkout)
{
    const QString key = TranscriptLines::standardized(checkout);
    // Agents are ended but no entry is erased here, so the sessions and their histories stay in
    // the map.
    for (const auto& [id, session] : m_sessions)
        if (TranscriptLines::standardized(session->checkout) == key)
            endAgent(*session);
}

void HeadlessSessions::endAgent(HeadlessSession& session)
{
    if (!session.isRunning())
        return;
    // Set before stop(), so that the exit finds the mark however soon it comes.
    session.ending = true;
    session.process->stop();
}

// Adds the line feed that ends each message, so callers pass the line without one. A write that
// fails later is reported through inputFailed and becomes a note by way of couldNotReach().
void HeadlessSessions::write(const QByteArray& line, HeadlessSession& session)
{
    if (!session.process)
        return;
    session.process->write(line + '\n');
}

void HeadlessSessions::couldNotReach(const QString& why, HeadlessSession& session)
{
    pushed(AgentEvent{.kind = AgentEvent::Kind::note, .text = u"Couldn't reach Claude: "_s + why}, session);
}

// A status that does not change does nothing, so the host is told once for each change. The field
// is set before the event goes out, so receivers of `recorded` already see the new status on the
// session.
void HeadlessSessions::setStatus(AgentSessionStatus status, HeadlessSession& session)
{
    if (session.status == status)
        return;
    session.status = status;
    pushed(AgentEvent{.kind = AgentEvent::Kind::status, .id = session.stream.claudeID, .status = status}, session);
    // Turns from the phone are told to the phone by the events alone.
    switch (status) {
    case AgentSessionStatus::working:
        return;
    case AgentSessionStatus::waiting:
        if (session.deskTurn)
            m_host.signal(AgentSignal::Kind::asking, session.checkout);
        return;
    case AgentSessionStatus::idle:
        // A finished desk turn goes to the user as a signal; a phone turn only reports that the
        // checkout's turn ended. An ended agent, below, reports the same for either side.
        if (session.deskTurn)
            m_host.signal(AgentSignal::Kind::finished, session.checkout);
        else
            m_host.turnEnded(session.checkout);
        return;
    case AgentSessionStatus::ended:
        m_host.turnEnded(session.checkout);
        return;
    }
}

void HeadlessSessions::pushed(AgentEvent event, HeadlessSession& session)
{
    // The reference points into the session's own list and holds only until that list changes, so
    // a receiver that needs the event later has to copy it.
    Q_EMIT recorded(session.record(std::move(event)));
}

#include "moc_headless_sessions.cpp"
