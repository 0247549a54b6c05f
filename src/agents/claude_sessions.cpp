/*
 * Runs one terminal session per checkout and merges two streams of news about it. A session's own
 * state reports arrive through the callback that `adopt` installs and land in `m_states`; turn
 * signals come from the state files through `poll`, or straight into `handleSignal`, and update
 * the count, the idle set and the mark. The hashes share one key, the cleaned path, so a path from
 * a caller passes through `key` before it is looked up. New sessions go through `adopt`, and
 * `stop` clears a checkout's entries together.
 */
#include "agents/claude_sessions.h"

#include "code/workspace/agent_signal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QStringList>

#include <numeric>

ClaudeSessions::ClaudeSessions(Timing timing, QObject* parent) : QObject(parent), m_timing(timing)
{
    // Only the interval is set here; the timer starts with the first adopted session. `activity`
    // is looked up at each tick, so it may be assigned after construction.
    m_signalWatch.setInterval(m_timing.poll);
    connect(&m_signalWatch, &QTimer::timeout, this, [this] { poll(activity ? activity() : Activity::active); });
}

// The callbacks write to this object's hashes, which are destroyed before ~QObject deletes the
// child objects. A session ending that late must therefore find no callback.
ClaudeSessions::~ClaudeSessions()
{
    // The sessions end with the registry; their ends tell nobody.
    for (ClaudeSession* session : std::as_const(m_sessions))
        session->onStateChange = nullptr;
}

ClaudeSessions& ClaudeSessions::shared()
{
    // The application is the parent and deletes the registry. The QPointer turns null then, so a
    // later call makes a new registry instead of returning a dangling one.
    static QPointer<ClaudeSessions> registry;
    if (!registry) {
        registry = new ClaudeSessions(QCoreApplication::instance());
        registry->activity = [] {
            return QGuiApplication::applicationState() == Qt::ApplicationActive ? Activity::active
                                                                                : Activity::background;
        };
    }
    return *registry;
}

QString ClaudeSessions::key(const QString& checkout)
{
    // "/work/a/../glaze/" becomes "/work/glaze". Cleaning a cleaned path changes nothing, so a key
    // can be passed again wherever a checkout is expected. Symbolic links are not resolved.
    return QDir::cleanPath(checkout);
}

ClaudeSession* ClaudeSessions::session(const QString& checkout) const
{
    return m_sessions.value(key(checkout));
}

ClaudeSession* ClaudeSessions::ensureSession(const QString& checkout, CodingAgent agent,
                                             const std::optional<QString>& prompt)
{
    if (ClaudeSession* registered = session(checkout))
        return registered;
    const QString path = key(checkout);
    return adopt(path, new ClaudeSession(path, agent, std::nullopt, prompt, this), prompt);
}

ClaudeSession* ClaudeSessions::start(const QString& checkout, std::optional<CodingAgent> agent,
                                     const std::optional<QString>& resuming, const std::optional<QString>& prompt)
{
    const QString path = key(checkout);
    // Read before `adopt`, whose insert overwrites this entry.
    ClaudeSession* before = m_sessions.value(path);
    const CodingAgent chosen = agent.value_or(before ? before->agent() : CodingAgent::claude);
    // The new session is registered and started before the old one is told to stop, so from here
    // on the identity checks in `adopt` reject whatever the old one still reports.
    ClaudeSession* fresh = adopt(path, new ClaudeSession(path, chosen, resuming, prompt, this), prompt);
    if (before) {
        before->onStateChange = nullptr;
        // The old session is out of the registry but must live until its program has ended, so its
        // deletion hangs on the stop callback.
        before->stop(m_timing.stopPatience, [before] { before->deleteLater(); });
    }
    return fresh;
}

ClaudeSession* ClaudeSessions::adopt(const QString& path, ClaudeSession* session, const std::optional<QString>& prompt)
{
    // Started with a prompt it works at once; without one it waits at its
    // prompt until the user gives it something with Return.
    if (prompt)
        m_idle.remove(path);
    else
        m_idle.insert(path);
    // Input submitted in the terminal makes the agent busy again. The QPointer and the comparison
    // with the registered session keep a replaced session from clearing its successor's idle
    // entry.
    connect(&session->terminal().process(), &PtyProcess::submitted, this, [this, path, session = QPointer(session)] {
        if (session && m_sessions.value(path) == session)
            m_idle.remove(path);
    });
    // Only the session registered for the checkout reports; one replaced or
    // stopped meanwhile is past.
    session->onStateChange = [this, path, session = QPointer(session)](const ClaudeSession::State& state) {
        if (!session || m_sessions.value(path) != session)
            return;
        // Recorded before the signals go out, so a slot that calls `state` or `isRunning` sees the
        // new value.
        m_states.insert(path, state);
        Q_EMIT changed(path);
        if (!state.isRunning())
            Q_EMIT turnEnded(path);
    };
    // Registered before `start`, because a state reported while starting would otherwise fail the
    // check in the callback and be lost.
    m_sessions.insert(path, session);
    session->start(commandsIn ? commandsIn(path) : CommandsAllowed::Commands::ask);
    startSignalWatch();
    return session;
}

void ClaudeSessions::giveDraft(const QString& checkout, CodingAgent agent, const QString& draft)
{
    // Must be read before `ensureSession`, after which a session is there in either case.
    const bool running = session(checkout) != nullptr;
    ClaudeSession* target = ensureSession(checkout, agent, std::nullopt);
    // The session can be stopped and deleted during the delay, hence the guarded pointer.
    const auto type = [target = QPointer(target), draft] {
        if (target)
            target->terminal().type(draft, Terminal::Lines::asSpaces);
    };
    if (running)
        type();
    else
        QTimer::singleShot(m_timing.draftDelay, target, type);
}

// Reuses the same session object and its callback, unlike `start`, which makes a new one. Does
// nothing for a checkout without a session.
void ClaudeSessions::restart(const QString& checkout)
{
    if (ClaudeSession* registered = session(checkout))
        registered->start(commandsIn ? commandsIn(registered->checkout()) : CommandsAllowed::Commands::ask);
}

void ClaudeSessions::stop(const QString& checkout, std::function<void()> done)
{
    const QString path = key(checkout);
    // Shared by the immediate and the delayed path. The entries are gone before `changed` is
    // emitted, so slots see a checkout without state, mark or count, and `done` comes last.
    const auto forget = [this, path, done = std::move(done)] {
        if (ClaudeSession* registered = m_sessions.take(path))
            registered->deleteLater();
        m_states.remove(path);
        m_needsYou.remove(path);
        m_idle.remove(path);
        m_lastKind.remove(path);
        m_signals.remove(path);
        m_lastSignal.remove(path);
        Q_EMIT changed(path);
        if (done)
            done();
    };
    ClaudeSession* registered = m_sessions.value(path);
    if (!registered || !registered->state().isRunning()) {
        forget();
        return;
    }
    // Silenced first, so this deliberate end does not emit `turnEnded`; `forget` emits the one
    // `changed`.
    registered->onStateChange = nullptr;
    registered->stop(m_timing.stopPatience, forget);
}

std::optional<ClaudeSession::State> ClaudeSessions::state(const QString& checkout) const
{
    const auto found = m_states.constFind(key(checkout));
    return found == m_states.cend() ? std::nullopt : std::optional(*found);
}

bool ClaudeSessions::isRunning(const QString& checkout) const
{
    const std::optional<ClaudeSession::State> recorded = state(checkout);
    return recorded && recorded->isRunning();
}

// Expects a cleaned key. A session started without a prompt is running but idle, so not busy;
// Return makes it busy, and a finished signal makes it idle again.
bool ClaudeSessions::isBusy(const QString& key) const
{
    const auto state = m_states.constFind(key);
    return state != m_states.cend() && state->isRunning() && !m_idle.contains(key);
}

int ClaudeSessions::runningSessions() const
{
    return int(std::ranges::count_if(m_states.keys(), [this](const QString& path) { return isBusy(path); }));
}

QStringList ClaudeSessions::busyAgents() const
{
    QStringList busy;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (!isBusy(it.key()))
            continue;
        const bool asking = m_lastKind.value(it.key()) == AgentSignal::Kind::asking;
        busy.append(codingAgentName(it.value()->agent()) + QStringLiteral(" in ") + QFileInfo(it.key()).fileName() +
                    (asking ? QStringLiteral(" is waiting for you") : QStringLiteral(" is working")));
    }
    return busy;
}

std::optional<AgentSignal::Kind> ClaudeSessions::needsYou(const QString& checkout) const
{
    const auto found = m_needsYou.constFind(key(checkout));
    return found == m_needsYou.cend() ? std::nullopt : std::optional(*found);
}

int ClaudeSessions::signalCount(const QString& checkout) const
{
    return m_signals.value(key(checkout));
}

int ClaudeSessions::signalTotal() const
{
    // A forgotten checkout's count leaves the total, since `stop` removes it.
    return std::accumulate(m_signals.cbegin(), m_signals.cend(), 0);
}

void ClaudeSessions::setWatching(const std::optional<QString>& checkout)
{
    // Stored as a key, so it can be compared with the paths in `markAndTell` and used to look up
    // marks.
    m_watching = checkout ? std::optional(key(*checkout)) : std::nullopt;
    if (m_watching && m_needsYou.remove(*m_watching))
        Q_EMIT changed(*m_watching);
}

void ClaudeSessions::startSignalWatch()
{
    if (m_signalWatch.isActive())
        return;
    m_signalWatch.start();
    // The timer's own first tick comes a full interval later. The zero delay runs this pass from
    // the event loop, after `adopt` has returned the session to its caller.
    QTimer::singleShot(0, this, [this] { poll(activity ? activity() : Activity::active); });
}

void ClaudeSessions::poll(Activity activity)
{
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        const auto read = AgentSignal::readState(AgentSignal::stateFilePath(it.key()));
        if (!read)
            continue;
        // A file is read again every pass; only a newer write is a new turn,
        // and several writes between two passes count as the last one.
        const auto last = m_lastSignal.constFind(it.key());
        if (last != m_lastSignal.cend() && read->second <= *last)
            continue;
        // Saved before the signal is handled, so a slot that polls again does not count the same
        // write twice.
        m_lastSignal.insert(it.key(), read->second);
        handleSignal(read->first, it.key(), it.value()->agent(), activity);
    }
    // Clears a mark set while the app was in the background, once the user is back with that
    // checkout on screen.
    if (activity == Activity::active && m_watching && m_needsYou.remove(*m_watching))
        Q_EMIT changed(*m_watching);
}

void ClaudeSessions::handleSignal(AgentSignal::Kind signal, const QString& checkout, CodingAgent agent,
                                  Activity activity)
{
    // Callers other than `poll` may pass a path that is not cleaned.
    const QString path = key(checkout);
    ++m_signals[path];
    // A finished turn leaves the agent idle; one that asks waits on the user.
    m_lastKind.insert(path, signal);
    if (signal == AgentSignal::Kind::finished)
        m_idle.insert(path);
    else
        m_idle.remove(path);
    markAndTell(signal, path, agent, activity);
    // Told once the count and the mark are both in place.
    Q_EMIT changed(path);
    if (signal == AgentSignal::Kind::finished)
        Q_EMIT turnEnded(path);
}

void ClaudeSessions::markAndTell(AgentSignal::Kind signal, const QString& path, CodingAgent agent, Activity activity)
{
    // The user is looking at that agent.
    if (activity == Activity::active && m_watching == path)
        return;
    // Read before the insert. If the agent asks and later finishes unseen, the mark changes from
    // asking to finished, but only the first is announced. Looking removes the mark, and the next
    // signal is announced again.
    const bool told = m_needsYou.contains(path);
    m_needsYou.insert(path, signal);
    // Told already, and not looked since.
    if (told)
        return;
    const QString place = QFileInfo(path).fileName();
    const QString name = codingAgentName(agent);
    if (signal == AgentSignal::Kind::asking) {
        Q_EMIT announce(name + QStringLiteral(" is asking"), QStringLiteral("It needs an answer in ") + place + u'.',
                        path);
        Q_EMIT tellPhone(name, path);
    } else {
        Q_EMIT announce(name + QStringLiteral(" finished"), QStringLiteral("Its turn is done in ") + place + u'.', path);
    }
}

#include "moc_claude_sessions.cpp"
