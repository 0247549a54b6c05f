// Saved conversations opened as headless sessions, the session each checkout
// shows, and texts handed over to the agent.
#include "agents/headless_sessions.h"

#include "agents/claude_history.h"
#include "agents/claude_transcript.h"
#include "agents/transcript_lines.h"
#include "git/git_repository.h"
#include "platform/uuid_text.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// How many events of a saved conversation an opened session shows.
constexpr qsizetype replayedEvents = 600;

// The checkouts of the repository, or the checkout alone outside one.
QStringList repositoryCheckouts(const QString& checkout)
{
    QStringList roots;
    if (const auto repository = GitRepository::open(checkout))
        for (const GitRepository::Worktree& worktree : (*repository)->worktrees())
            roots << worktree.path;
    return roots.isEmpty() ? QStringList{checkout} : roots;
}

} // namespace

std::expected<QString, HeadlessError> HeadlessSessions::openConversation(const QString& conversation,
                                                                        const std::optional<QString>& title,
                                                                        const QString& checkout)
{
    for (const auto& [id, session] : m_sessions)
        if (session->stream.claudeID == conversation)
            return id;
    if (!parseUuid(conversation))
        return std::unexpected(HeadlessError{u"That isn't a conversation Claude saved."_s});
    const QStringList folders = ClaudeHistory::claudeProjectFolders(repositoryCheckouts(checkout), m_host.home());
    for (const QString& folder : folders) {
        QFile file(folder + u'/' + conversation + u".jsonl"_s);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QByteArray bytes = file.readAll();
        HeadlessSession& session =
            made(checkout, title.value_or(ClaudeHistory::readHead(file.fileName()).value_or(u"Claude"_s)), conversation);
        for (const AgentEvent& event : ClaudeTranscript::events(bytes, replayedEvents, checkout))
            session.record(event);
        return session.id;
    }
    return std::unexpected(HeadlessError{u"That conversation isn't on the Mac any more."_s});
}

std::expected<void, HeadlessError> HeadlessSessions::show(const QString& conversation,
                                                          const std::optional<QString>& title, const QString& checkout)
{
    for (const auto& [id, session] : m_sessions)
        if (session->stream.claudeID == conversation && session->isRunning()) {
            m_shown.insert(TranscriptLines::standardized(checkout), id);
            return {};
        }
    // Their agents have ended: the conversation is read afresh.
    std::erase_if(m_sessions, [&](const auto& entry) { return entry.second->stream.claudeID == conversation; });
    return showConversation(conversation, title, checkout);
}

std::expected<void, HeadlessError> HeadlessSessions::showConversation(const QString& conversation,
                                                                      const std::optional<QString>& title,
                                                                      const QString& checkout)
{
    const auto id = openConversation(conversation, title, checkout);
    if (!id)
        return std::unexpected(id.error());
    m_shown.insert(TranscriptLines::standardized(checkout), *id);
    return {};
}

void HeadlessSessions::forgetShown(const QString& checkout)
{
    m_shown.remove(TranscriptLines::standardized(checkout));
}

std::expected<void, HeadlessError> HeadlessSessions::handOff(const QString& text, const QString& checkout)
{
    if (const HeadlessSession* shown = session(checkout); shown && shown->isRunning())
        return sendMessage(shown->id, text, {}, Turn::desk);
    const auto id = start(text, std::nullopt, {}, Turn::desk, checkout);
    if (!id)
        return std::unexpected(id.error());
    m_shown.insert(TranscriptLines::standardized(checkout), *id);
    return {};
}
