#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonObject;

// The agents' own records of past conversations, read only: Claude Code's
// transcripts in ~/.claude/projects (a folder per working folder) and Codex's
// session files below ~/.codex/sessions. Every read is bounded and every
// failure shrinks the result: a malformed line loses only itself, an
// unreadable file only its record. The listings read many files, so callers
// run them on the pool (runInBackground) and apply the value on the
// interface thread.
namespace ClaudeHistory {

struct Conversation {
    // Claude Code: the transcript's name without ".jsonl". Codex: the session id.
    QString id;
    // At most 70 characters.
    QString title;
    QDateTime updated;
    std::optional<QDateTime> started;
    // Real user messages.
    int turns = 0;
    std::optional<QString> branch;
    std::optional<QString> folder;

    // "3 messages, 1 hr, 5 min" for menus; nothing with neither part.
    std::optional<QString> summaryLine() const;

    friend bool operator==(const Conversation&, const Conversation&) = default;
};

// Claude Code's folder name for a path: ASCII letters and digits stay, every
// other character becomes "-".
QString folderName(const QString& path);
// `home`/.claude/projects/ and the folder name of the checkout's path.
QString projectFolder(const QString& checkout, const QString& home);

// The title of a transcript from its first 64 KiB: the first real user
// message (trimmed, not a "<" tag) or summary, shortened; nothing without one.
std::optional<QString> readHead(const QString& file);
// Whether a transcript line is a message the user wrote.
bool userText(const QJsonObject& line);

// The project folders that hold the conversations of the repository whose
// checkouts are `roots` (main folder first), in name order.
QStringList claudeProjectFolders(const QStringList& roots, const QString& home);
// The checkout's conversations, newest first, each id once; at most `limit`
// from its own folder and `limit` from the repository's others.
QList<Conversation> claudeConversations(const QString& checkout, const QStringList& roots, const QString& home,
                                        int limit);
// The newest titled conversation of the checkout's own folder written at or
// after `since`, leaving out `excluding`.
std::optional<Conversation> latestConversation(const QString& checkout, const QDateTime& since,
                                               const QSet<QString>& excluding, const QString& home);
// The conversation named `id` in the repository's folders, without counting
// its messages.
std::optional<Conversation> modifiedDate(const QString& id, const QStringList& roots, const QString& home);

struct Split {
    QList<Conversation> current;
    QList<Conversation> others;
};
// The conversations of the checkout's branch (or, where a branch is unknown,
// of the checkout's folder) and the rest, each in the given order.
Split split(const QList<Conversation>& conversations, const QString& checkout, const std::optional<QString>& branch);

// The checkout's Codex conversations, newest first: at most `limit`, from at
// most 400 session files examined.
QList<Conversation> codexSessionsFolder(const QString& checkout, const QString& home, int limit);

} // namespace ClaudeHistory
