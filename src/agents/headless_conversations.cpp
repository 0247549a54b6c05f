// Saved conversations opened as headless sessions, the session each checkout
// shows, and texts handed over to the agent.
#include "agents/headless_sessions.h"

#include "agents/claude_history.h"
#include "agents/claude_transcript.h"
#include "agents/transcript_lines.h"
#include "git/git_repository.h"
#include "platform/uuid_text.h"

#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// How many events of a saved conversation an opened session shows.
constexpr qsizetype replayedEvents = 600;

// The checkouts of the repository, or the checkout alone outside one.
QStringList repositoryCheckouts(const QString& checkout)
{
    // Stays empty when the folder is not in a repository or no worktrees are listed; the checkout
    // itself then stands in, so callers get at least one folder.
    QStringList roots;
    if (const auto repository = GitRepository::open(checkout))
        for (const GitRepository::Worktree& worktree : (*repository)->worktrees())
            roots << worktree.path;
    return roots.isEmpty() ? QStringList{checkout} : roots;
}

} // namespace

// Returns the id of the session holding the conversation, reading it from disk only if no session
// has it yet. It does not make the session the shown one; showConversation does that.
std::expected<QString, HeadlessError> HeadlessSessions::openConversation(const QString& conversation,
                                                                         const std::optional<QString>& title,
                                                                         const QString& checkout)
{
    // A session that already has this conversation is returned as it is, whichever checkout it
    // belongs to, without reading the file again or emitting `changed`.
    for (const auto& [id, session] : m_sessions)
        if (session->stream.claudeID == conversation)
            return id;
    // The id becomes part of a file name below, so text that is not a UUID, such as "../notes", is
    // turned down before a path is built from it.
    if (!parseUuid(conversation))
        return std::unexpected(HeadlessError{u"That isn't a conversation Claude saved."_s});
    // Searches the folders of all the repository's worktrees, as the conversation may have been
    // saved from another one.
    const QStringList folders = ClaudeHistory::claudeProjectFolders(repositoryCheckouts(checkout), m_host.home());
    for (const QString& folder : folders) {
        QFile file(folder + u'/' + conversation + u".jsonl"_s);
        if (!file.exists())
            continue;
        // A file that exists but cannot be opened ends the search, and the caller gets the same
        // error as for a missing file.
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QByteArray bytes = file.readAll();
        // The title is the given one, else the one read from the file, else "Claude".
        HeadlessSession& session = made(
            checkout, title.value_or(ClaudeHistory::readHead(file.fileName()).value_or(u"Claude"_s)), conversation);
        for (const AgentEvent& event : ClaudeTranscript::events(bytes, replayedEvents, checkout))
            session.record(event);
        Q_EMIT changed(checkout);
        return session.id;
    }
    return std::unexpected(HeadlessError{u"That conversation isn't on the Mac any more."_s});
}

std::expected<void, HeadlessError> HeadlessSessions::show(const QString& conversation,
                                                          const std::optional<QString>& title, const QString& checkout)
{
    // A running session is shown as it stands: dropping it to read the file again would take away
    // a session whose agent is still at work.
    for (const auto& [id, session] : m_sessions)
        if (session->stream.claudeID == conversation && session->isRunning()) {
            setShown(checkout, id);
            return {};
        }
    // Their agents have ended: the conversation is read afresh.
    std::erase_if(m_sessions, [&](const auto& entry) { return entry.second->stream.claudeID == conversation; });
    // Has to follow the removal above: openConversation returns a session that still has this id,
    // and the file would not be read again.
    auto shown = showConversation(conversation, title, checkout);
    // The dropped sessions are gone even when the conversation could not be read.
    if (!shown)
        Q_EMIT changed(checkout);
    return shown;
}

std::expected<void, HeadlessError> HeadlessSessions::showConversation(const QString& conversation,
                                                                      const std::optional<QString>& title,
                                                                      const QString& checkout)
{
    // A newly read conversation emits `changed` here, while the checkout still has its former
    // shown entry; setShown then emits it again with the new one in place.
    const auto id = openConversation(conversation, title, checkout);
    if (!id)
        return std::unexpected(id.error());
    setShown(checkout, *id);
    return {};
}

void HeadlessSessions::forgetShown(const QString& checkout)
{
    // An empty entry, not none: the checkout's newest session is not shown
    // in its place.
    m_shown.insert(TranscriptLines::standardized(checkout), QString());
    Q_EMIT changed(checkout);
}

// Also true after forgetShown, whose empty id still counts as an entry. It tells whether a choice
// was made, not whether a session is on show.
bool HeadlessSessions::hasShown(const QString& checkout) const
{
    return m_shown.contains(TranscriptLines::standardized(checkout));
}

void HeadlessSessions::setShown(const QString& checkout, const QString& id)
{
    // The map is keyed by the standardized path, so different spellings of one folder share an
    // entry; the signal carries the path as the caller gave it.
    m_shown.insert(TranscriptLines::standardized(checkout), id);
    Q_EMIT changed(checkout);
}

// A running session gets the text as its next message. Without one a new session is started and
// shown, and a failed start leaves the shown entry untouched.
std::expected<void, HeadlessError> HeadlessSessions::handOff(const QString& text, const QString& checkout)
{
    if (const HeadlessSession* shown = session(checkout); shown && shown->isRunning())
        return sendMessage(shown->id, text, {}, Turn::desk);
    const auto id = start(text, std::nullopt, {}, Turn::desk, checkout);
    if (!id)
        return std::unexpected(id.error());
    setShown(checkout, *id);
    return {};
}

bool HeadlessSessions::isInTerminal(const QString& conversation, const QString& checkout) const
{
    const std::optional<TerminalAgent> terminal = m_host.terminal(checkout);
    if (!terminal || !terminal->running)
        return false;
    // An agent started on this conversation counts at once, even if it has saved nothing since.
    if (terminal->resuming == conversation)
        return true;
    const std::optional<ClaudeHistory::Conversation> saved =
        ClaudeHistory::modifiedDate(conversation, {checkout}, m_host.home());
    // Otherwise the file's time decides: with a terminal started at 10:00, a conversation of this
    // folder saved at 10:05 counts as the terminal's, one last saved at 9:50 does not.
    return saved && terminal->startedAt && saved->folder == TranscriptLines::standardized(checkout) &&
           saved->updated >= *terminal->startedAt;
}

// Names the terminal agent's conversation from what was saved since it started, else from the one
// it was resumed on. Whether it still runs is not checked here; usesChat asks that first, and
// takes an empty answer as leave to move the task to the chat.
std::optional<QString> HeadlessSessions::terminalConversation(const QString& checkout) const
{
    const std::optional<TerminalAgent> terminal = m_host.terminal(checkout);
    if (!terminal || terminal->agent != CodingAgent::claude || !terminal->startedAt)
        return std::nullopt;
    // Conversations of chat sessions launched since are not the terminal's.
    const QString key = TranscriptLines::standardized(checkout);
    // With a terminal started at 9:00, the conversation of a chat launched at 9:30 is left out of
    // the search below. One launched at 8:30 is not, nor is a chat whose conversation id is not
    // known yet.
    QSet<QString> chats;
    for (const auto& [id, session] : m_sessions)
        if (TranscriptLines::standardized(session->checkout) == key && session->launched &&
            *session->launched >= *terminal->startedAt && session->stream.claudeID)
            chats.insert(*session->stream.claudeID);
    // A conversation saved since the start goes before `resuming`, which only tells what the agent
    // began with.
    if (const auto latest = ClaudeHistory::latestConversation(checkout, *terminal->startedAt, chats, m_host.home()))
        return latest->id;
    return terminal->resuming;
}

// Returns the path of another worktree whose running terminal agent seems to be on this
// conversation, judged by where and when it was last saved. Outside a repository, or for a
// conversation not found in any worktree, there is nothing to return.
std::optional<QString> HeadlessSessions::conversationElsewhere(const QString& conversation,
                                                               const QString& checkout) const
{
    const auto repository = GitRepository::open(checkout);
    if (!repository)
        return std::nullopt;
    const QList<GitRepository::Worktree> worktrees = (*repository)->worktrees();
    QStringList paths;
    for (const GitRepository::Worktree& worktree : worktrees)
        paths << worktree.path;
    const std::optional<ClaudeHistory::Conversation> saved =
        ClaudeHistory::modifiedDate(conversation, paths, m_host.home());
    if (!saved)
        return std::nullopt;
    const QString key = TranscriptLines::standardized(checkout);
    for (const QString& path : paths) {
        const QString standardized = TranscriptLines::standardized(path);
        // The checkout's own terminal is left out; isInTerminal answers for that one.
        if (standardized == key)
            continue;
        const std::optional<TerminalAgent> terminal = m_host.terminal(path);
        // Folder and time must both fit: a terminal running in another worktree does not count if
        // the conversation was saved elsewhere or before that agent started. `resuming` is not
        // looked at here, so an agent that has saved nothing since its start is not reported.
        if (terminal && terminal->running && terminal->startedAt && saved->folder == standardized &&
            saved->updated >= *terminal->startedAt)
            return path;
    }
    return std::nullopt;
}
