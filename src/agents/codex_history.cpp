/*
 * Lists the Codex sessions saved for one checkout. A depth-first walk hands each session file to a
 * visitor, which reads the file's head for id, folder and title, and counts user messages just for
 * files that match. The visitor's return value ends the walk through all levels of recursion, and
 * the finds are sorted by modification time at the end.
 */
#include "agents/claude_history.h"

#include "agents/transcript_lines.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <functional>

namespace {

using ClaudeHistory::Conversation;
using TranscriptLines::File;

// Codex's type of the line that opens a session with its id and folder.
constexpr QLatin1StringView sessionLineType("session_meta");
// At most this many session files are examined in one listing.
constexpr int examinedFiles = 400;

enum class Walk { goOn, stop };

// Depth first: a folder's files, newest first, then its subfolders in
// descending name order, so recent sessions (folders by year, month, day)
// come early.
Walk walkSessions(const QString& folder, const std::function<Walk(const File&)>& visit)
{
    QList<File> files = TranscriptLines::jsonlFiles(folder);
    QStringList folders = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    std::ranges::stable_sort(files, std::ranges::greater(), &File::modified);
    for (const File& file : files) {
        if (visit(file) == Walk::stop)
            return Walk::stop;
    }
    // Names are compared as text, so the order by date relies on padded numbers: "10" comes before
    // "09", but "9" would come before "10".
    std::ranges::sort(folders, std::ranges::greater());
    for (const QString& subfolder : folders) {
        if (walkSessions(folder + u'/' + subfolder, visit) == Walk::stop)
            return Walk::stop;
    }
    return Walk::goOn;
}

// Takes the text after the marker, or the whole message without one, and returns its first line
// that is not blank, a heading or a tag. "# Context", then the marker, then "Fix the build" gives
// "Fix the build".
std::optional<QString> codexTitle(const QString& message)
{
    const QString marker = QStringLiteral("## My request for Codex:");
    const qsizetype at = message.indexOf(marker);
    const QString request = at >= 0 ? message.sliced(at + marker.size()) : message;
    for (const QString& piece : TranscriptLines::lines(request)) {
        const QStringView line = QStringView(piece).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'<'))
            continue;
        return TranscriptLines::shortened(line.toString());
    }
    return std::nullopt;
}

struct Head {
    QString id;
    std::optional<QString> title;
};

// Returns nothing for a session of another folder or without an id, but a Head with an empty title
// when no message gave one; the caller skips those. The session line has to come before the first
// titled message, because that message ends the loop. `checkout` must already be standardized,
// since it is compared as text.
std::optional<Head> readCodexHead(const QString& file, const QString& checkout)
{
    std::optional<QString> id;
    bool inCheckout = false;
    std::optional<QString> title;
    const QByteArray head = TranscriptLines::head(file);
    for (const QByteArrayView bytes : TranscriptLines::cut(head)) {
        const auto line = TranscriptLines::object(bytes);
        if (!line || !line->value(QLatin1StringView("payload")).isObject())
            continue;
        const QJsonObject payload = line->value(QLatin1StringView("payload")).toObject();
        const QJsonValue type = line->value(QLatin1StringView("type"));
        if (type.isString() && type.toString() == sessionLineType) {
            const QJsonValue sessionId = payload.value(QLatin1StringView("id"));
            // An id that is not a string leaves `id` empty, which drops the file after the loop
            // unless a later session line supplies one.
            id = sessionId.isString() ? std::optional(sessionId.toString()) : std::nullopt;
            const QJsonValue cwd = payload.value(QLatin1StringView("cwd"));
            if (!cwd.isString() || TranscriptLines::standardized(cwd.toString()) != checkout)
                return std::nullopt;
            inCheckout = true;
            continue;
        }
        const QJsonValue message = payload.value(QLatin1StringView("message"));
        if (payload.value(QLatin1StringView("type")).toString() == u"user_message" && message.isString()) {
            // A message of only headings, tags or blank lines gives no title, so the loop goes on
            // to the next user message.
            title = codexTitle(message.toString());
            if (title)
                break;
        }
    }
    if (!id || !inCheckout)
        return std::nullopt;
    return Head{*id, title};
}

// Looks at the payload's own type, because the quoted word the caller searches for can also stand
// elsewhere in a line.
bool isUserMessage(const QJsonObject& line)
{
    const QJsonValue payload = line.value(QLatin1StringView("payload"));
    return payload.isObject() &&
           payload.toObject().value(QLatin1StringView("type")).toString() == QLatin1StringView("user_message");
}

} // namespace

QList<Conversation> ClaudeHistory::codexSessionsFolder(const QString& checkout, const QString& home, int limit)
{
    const QString folder = TranscriptLines::standardized(checkout);
    int visited = 0;
    QList<Conversation> found;
    walkSessions(home + QStringLiteral("/.codex/sessions"), [&](const File& file) {
        // Counts files of other checkouts too, so a home with many unrelated sessions still ends
        // the walk at the 400th file.
        ++visited;
        const std::optional<Head> head = readCodexHead(file.path, folder);
        if (head && head->title) {
            const TranscriptLines::Count count =
                TranscriptLines::countLines(file.path, QByteArrayView("\"user_message\""), isUserMessage);
            found.append({.id = head->id,
                          .title = *head->title,
                          .updated = file.modified,
                          .started = count.started,
                          .turns = count.count});
        }
        // Tested after the file was handled: with a limit of 10 the walk stops at the tenth find,
        // or at the 400th file if that comes first.
        return found.size() < limit && visited < examinedFiles ? Walk::goOn : Walk::stop;
    });
    // The walk goes by folder, so a session from an old folder that was written to recently is
    // found late; this puts it in its place among the finds.
    std::ranges::stable_sort(found, std::ranges::greater(), &Conversation::updated);
    return found;
}
