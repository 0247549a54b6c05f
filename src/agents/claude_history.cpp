/*
 * Finds Claude Code's transcripts for a repository and turns them into Conversation records. The
 * folder search picks the project folders, newestFiles() bounds how many transcripts are opened,
 * and claudeConversation() puts a record together from separate reads: the head for the title, a
 * line count for the turns, and the tail or head for folder and branch. Nothing is cached between
 * calls, so each listing reads the disk again. Absent or unreadable data travels as an empty
 * optional, which callers skip or replace.
 */
#include "agents/claude_history.h"

#include "agents/modified_time.h"
#include "agents/transcript_lines.h"
#include "platform/icu_bridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <algorithm>
#include <memory>

namespace {

using ClaudeHistory::Conversation;
using TranscriptLines::File;

// A key that is missing or holds something other than a JSON boolean, such as the string "true",
// counts as false.
bool isTrue(const QJsonObject& line, QLatin1StringView key)
{
    return line.value(key).isBool() && line.value(key).toBool();
}

bool isType(const QJsonObject& line, QLatin1StringView type)
{
    return line.value(QLatin1StringView("type")).toString() == type && line.value(QLatin1StringView("type")).isString();
}

// A user line that is not a meta or side-chain line, with its message.
std::optional<QJsonObject> realUserMessage(const QJsonObject& line)
{
    if (!isType(line, QLatin1StringView("user")) || isTrue(line, QLatin1StringView("isMeta")) ||
        isTrue(line, QLatin1StringView("isSidechain")))
        return std::nullopt;
    const QJsonValue message = line.value(QLatin1StringView("message"));
    if (!message.isObject())
        return std::nullopt;
    return message.toObject();
}

// Gives the title a single line can offer, or nothing so that the caller tries the next line. With
// parts image, "Fix the menu", "and the icon" the title comes from "Fix the menu". If that first
// text part is blank or opens with "<", the line gives no title, whatever the later parts say.
std::optional<QString> titleOfLine(const QJsonObject& line)
{
    if (isType(line, QLatin1StringView("summary"))) {
        const QJsonValue summary = line.value(QLatin1StringView("summary"));
        if (summary.isString() && !summary.toString().isEmpty())
            return TranscriptLines::shortTitle(summary.toString());
        return std::nullopt;
    }
    const std::optional<QJsonObject> message = realUserMessage(line);
    if (!message)
        return std::nullopt;
    const QJsonValue content = message->value(QLatin1StringView("content"));
    QJsonValue text;
    if (content.isString()) {
        text = content;
    } else if (content.isArray()) {
        // Only the first text part counts for a title.
        for (const QJsonValue& part : content.toArray()) {
            if (part.isObject() && isType(part.toObject(), QLatin1StringView("text"))) {
                text = part.toObject().value(QLatin1StringView("text"));
                break;
            }
        }
    }
    if (!text.isString())
        return std::nullopt;
    const QString trimmed = text.toString().trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'<'))
        return std::nullopt;
    return TranscriptLines::shortTitle(trimmed);
}

// The newest `limit` files of the folders together, newest first; equal
// times keep the listing's order.
QList<File> newestFiles(const QStringList& folders, int limit)
{
    QList<File> files;
    for (const QString& folder : folders)
        files += TranscriptLines::jsonlFiles(folder);
    std::ranges::stable_sort(files, std::ranges::greater(), &File::modified);
    // A negative limit counts as 0, and a limit above the number of files takes them all: 3 files
    // with a limit of 8 give 3.
    return files.first(std::min<qsizetype>(files.size(), std::max(limit, 0)));
}

struct WorkingFolder {
    QString folder;
    std::optional<QString> branch;
};

enum class LinesFrom { first, last };

// Takes the first usable line from the chosen end; with three lines and LinesFrom::last the
// indexes run 2, 1, 0. Folder and branch come from the same line, so they describe the same
// moment, and an older line is not searched for a branch the chosen one lacks.
std::optional<WorkingFolder> folderOfLines(const QList<QByteArrayView>& lines, LinesFrom from)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines[from == LinesFrom::last ? lines.size() - 1 - i : i];
        // A byte search costs far less than parsing, so lines without the key are passed over
        // before any JSON is read.
        if (!line.contains(QByteArrayView("\"cwd\"")))
            continue;
        const auto parsed = TranscriptLines::object(line);
        if (!parsed)
            continue;
        const QJsonValue cwd = parsed->value(QLatin1StringView("cwd"));
        if (!cwd.isString() || cwd.toString().isEmpty())
            continue;
        const QJsonValue branch = parsed->value(QLatin1StringView("gitBranch"));
        // Git reports "HEAD" in place of a branch name when the checkout is detached, so it counts
        // as no branch.
        const bool named = branch.isString() && !branch.toString().isEmpty() && branch.toString() != u"HEAD";
        return WorkingFolder{TranscriptLines::standardized(cwd.toString()),
                             named ? std::optional(branch.toString()) : std::nullopt};
    }
    return std::nullopt;
}

enum class SearchTail { no, yes };

// With SearchTail::yes the latest recorded folder wins, which matters when a conversation moved to
// another folder or branch; the head is only the fallback. With SearchTail::no only the head is
// read, giving the folder the transcript began in. The lines are views into the byte array, so
// each array has to stay alive while its lines are searched.
std::optional<WorkingFolder> workingFolder(const QString& file, SearchTail searchTail)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = input.size();
    if (searchTail == SearchTail::yes) {
        input.seek(std::max<qint64>(0, size - TranscriptLines::window));
        const QByteArray tail = input.readAll();
        if (auto found = folderOfLines(TranscriptLines::cut(tail), LinesFrom::last))
            return found;
        // The tail began at offset 0 and was the whole file, so reading the head would bring up
        // the same lines again.
        if (size <= TranscriptLines::window)
            return std::nullopt;
    }
    input.seek(0);
    const QByteArray head = input.read(TranscriptLines::window);
    return folderOfLines(TranscriptLines::cut(head), LinesFrom::first);
}

// The title is read first because a transcript without one is left out, which spares counting its
// lines. A missing folder does not drop the record; it only leaves folder and branch empty.
std::optional<Conversation> claudeConversation(const File& file)
{
    const std::optional<QString> title = ClaudeHistory::readHead(file.path);
    if (!title)
        return std::nullopt;
    const TranscriptLines::Count count =
        TranscriptLines::countLines(file.path, QByteArrayView("\"type\":\"user\""), ClaudeHistory::userText);
    const std::optional<WorkingFolder> folder = workingFolder(file.path, SearchTail::yes);
    return Conversation{.id = QFileInfo(file.path).completeBaseName(),
                        .title = *title,
                        .updated = file.modified,
                        .started = count.started,
                        .turns = count.count,
                        .branch = folder ? folder->branch : std::nullopt,
                        .folder = folder ? std::optional(folder->folder) : std::nullopt};
}

bool belongsToCheckout(const QString& path, const QStringList& roots)
{
    const QString standard = TranscriptLines::standardized(path);
    for (const QString& root : roots) {
        const QString r = TranscriptLines::standardized(root);
        // The slash keeps neighbours apart: for the root /src/app, /src/app/ui belongs but
        // /src/app2 does not.
        if (standard == r || standard.startsWith(r + u'/'))
            return true;
    }
    // A folder that still exists outside the roots is some other project, even with a matching
    // name. Only a vanished one is judged by name: with the main folder /src/app, a missing
    // /src/app-fix belongs, while a missing /other/app-fix does not.
    if (roots.isEmpty() || QFileInfo::exists(standard))
        return false;
    // A worktree removed since, which lay beside the main folder under its name.
    const QFileInfo first(TranscriptLines::standardized(roots.first()));
    const QFileInfo gone(standard);
    return gone.path() == first.path() && gone.fileName().startsWith(first.fileName() + u'-');
}

QString idOf(const QString& file)
{
    QString name = QFileInfo(file).fileName();
    // Takes off the six characters of ".jsonl", which leaves the same id that claudeConversation()
    // stores.
    name.chop(6);
    return name;
}

} // namespace

// The mapping cannot be reversed, and different paths can share a name: /a/b-c and /a-b/c both
// become "-a-b-c". That is why claudeProjectFolders() looks into the transcripts when a name alone
// does not settle whose folder it is.
QString ClaudeHistory::folderName(const QString& path)
{
    QString name;
    for (const char32_t scalar : path.toUcs4()) {
        const bool plain = (scalar >= U'a' && scalar <= U'z') || (scalar >= U'A' && scalar <= U'Z') ||
                           (scalar >= U'0' && scalar <= U'9');
        name += plain ? QChar(char16_t(scalar)) : u'-';
    }
    return name;
}

QString ClaudeHistory::projectFolder(const QString& checkout, const QString& home)
{
    return home + QStringLiteral("/.claude/projects/") + folderName(TranscriptLines::standardized(checkout));
}

std::optional<QString> ClaudeHistory::readHead(const QString& file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = input.read(TranscriptLines::window);
    // Lines that do not parse or offer no title are passed over, so the first one that yields a
    // title ends the search.
    for (const QByteArrayView line : TranscriptLines::cut(head)) {
        if (const auto parsed = TranscriptLines::object(line)) {
            if (auto title = titleOfLine(*parsed))
                return title;
        }
    }
    return std::nullopt;
}

// Unlike titleOfLine(), which looks at the first text part alone, this accepts the line if any
// text part does not open with "<". A line can therefore count as a turn without being able to
// give a title.
bool ClaudeHistory::userText(const QJsonObject& line)
{
    const std::optional<QJsonObject> message = realUserMessage(line);
    if (!message)
        return false;
    const QJsonValue content = message->value(QLatin1StringView("content"));
    if (content.isString())
        return !content.toString().startsWith(u'<');
    if (!content.isArray())
        return false;
    return std::ranges::any_of(content.toArray(), [](const QJsonValue& part) {
        const QJsonObject object = part.toObject();
        const QJsonValue text = object.value(QLatin1StringView("text"));
        return part.isObject() && isType(object, QLatin1StringView("text")) && text.isString() &&
               !text.toString().startsWith(u'<');
    });
}

// A folder named exactly after a root is taken without opening a file. A name that only extends a
// root's, such as "-src-app-fix" for /src/app, may stand for a subfolder, a worktree beside it or
// an unrelated project, so the working folder recorded in its transcripts decides.
QStringList ClaudeHistory::claudeProjectFolders(const QStringList& roots, const QString& home)
{
    QStringList own;
    for (const QString& root : roots)
        own << folderName(TranscriptLines::standardized(root));
    const QDir projects(home + QStringLiteral("/.claude/projects"));
    QStringList names = projects.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::ranges::sort(names);
    QStringList taken;
    for (const QString& name : names) {
        const QString folder = projects.filePath(name);
        if (own.contains(name)) {
            taken << folder;
            continue;
        }
        if (!std::ranges::any_of(own, [&](const QString& mine) { return name.startsWith(mine + u'-'); }))
            continue;
        // A folder named like a sibling of a root: its newest transcripts
        // that name a working folder say whose it is.
        for (const File& file : newestFiles({folder}, 5)) {
            if (const auto found = workingFolder(file.path, SearchTail::no)) {
                if (belongsToCheckout(found->folder, roots))
                    taken << folder;
                // The first transcript that names a working folder settles the matter either way;
                // older ones are read only while none has been found.
                break;
            }
        }
    }
    return taken;
}

QList<Conversation> ClaudeHistory::claudeConversations(const QString& checkout, const QStringList& roots,
                                                       const QString& home, int limit)
{
    const QString own = projectFolder(checkout, home);
    QStringList others = claudeProjectFolders(roots, home);
    // The checkout's own folder is usually among the repository's, and leaving it in would read
    // its files twice and let them use up the others' limit. The removal compares exact strings,
    // so both functions have to spell the path alike.
    others.removeAll(own);
    QList<Conversation> all;
    for (const File& file : newestFiles({own}, limit)) {
        if (auto conversation = claudeConversation(file)) {
            // Being stored in the checkout's own folder is evidence enough here; for the other
            // folders an unknown working folder stays unknown.
            if (!conversation->folder)
                conversation->folder = TranscriptLines::standardized(checkout);
            all.append(std::move(*conversation));
        }
    }
    for (const File& file : newestFiles(others, limit)) {
        if (auto conversation = claudeConversation(file))
            all.append(std::move(*conversation));
    }
    // Sorting before the duplicates are dropped makes the newest copy of an id the one that stays.
    // The sort is stable, so at equal times the copy from the checkout's own folder, appended
    // first, wins.
    std::ranges::stable_sort(all, std::ranges::greater(), &Conversation::updated);
    QSet<QString> seen;
    QList<Conversation> unique;
    for (Conversation& conversation : all) {
        if (!seen.contains(conversation.id)) {
            seen.insert(conversation.id);
            unique.append(std::move(conversation));
        }
    }
    return unique;
}

std::optional<Conversation> ClaudeHistory::latestConversation(const QString& checkout, const QDateTime& since,
                                                              const QSet<QString>& excluding, const QString& home)
{
    for (const File& file : newestFiles({projectFolder(checkout, home)}, 8)) {
        // Time and id are known from the listing, so unwanted files are ruled out before any is
        // opened. An untitled transcript does not end the search; the next older one among the
        // eight is tried.
        if (file.modified < since || excluding.contains(idOf(file.path)))
            continue;
        if (auto conversation = claudeConversation(file))
            return conversation;
    }
    return std::nullopt;
}

// Returns a whole record, not just a date, from the first folder in name order where the file has
// a modified time. Turns stay 0 and started stays empty, so summaryLine() gives nothing for it,
// and a transcript without a title is still returned, with an empty one.
std::optional<Conversation> ClaudeHistory::modifiedDate(const QString& id, const QStringList& roots,
                                                        const QString& home)
{
    for (const QString& folder : claudeProjectFolders(roots, home)) {
        const QString file = folder + u'/' + id + QStringLiteral(".jsonl");
        const std::optional<QDateTime> date = modifiedTime(file);
        if (!date)
            continue;
        const std::optional<WorkingFolder> found = workingFolder(file, SearchTail::yes);
        return Conversation{.id = id,
                            .title = readHead(file).value_or(QString()),
                            .updated = *date,
                            .branch = found ? found->branch : std::nullopt,
                            .folder = found ? std::optional(found->folder) : std::nullopt};
    }
    return std::nullopt;
}

ClaudeHistory::Split ClaudeHistory::split(const QList<Conversation>& conversations, const QString& checkout,
                                          const std::optional<QString>& branch)
{
    const QString folder = TranscriptLines::standardized(checkout);
    Split result;
    for (const Conversation& conversation : conversations) {
        // Known branches outweigh folders: on main, a conversation held on main in another
        // worktree is current, while one held on dev in this very folder is not. If either branch
        // is unknown the folder decides, and a conversation without a folder counts as current.
        const bool current = branch && conversation.branch
                                 ? *branch == *conversation.branch
                                 : !conversation.folder || *conversation.folder == folder;
        (current ? result.current : result.others).append(conversation);
    }
    return result;
}

std::optional<QString> ClaudeHistory::Conversation::summaryLine() const
{
    QStringList parts;
    if (turns == 1)
        parts << QStringLiteral("1 message");
    else if (turns > 1)
        parts << QString::number(turns) + QStringLiteral(" messages");
    const qint64 seconds = started ? started->secsTo(updated) : 0;
    // Spans under a minute are left out, as are negative ones. For 3900 seconds the division gives
    // 1 hour and 300 / 60 = 5 minutes; for 7200 it gives 2 hours and 0 minutes, and the zero part
    // is not written.
    if (seconds >= 60) {
        const qint64 hours = seconds / 3600;
        const qint64 minutes = seconds % 3600 / 60;
        // ICU calls do nothing once the status holds an error, so the single check after
        // formatting covers all of them. On failure only the duration is lost and the message
        // count stays. Each Measure takes ownership of the unit created for it.
        UErrorCode status = U_ZERO_ERROR;
        const icu::MeasureFormat format(icu::Locale::getDefault(), UMEASFMT_WIDTH_SHORT, status);
        std::vector<icu::Measure> measures;
        if (hours > 0)
            measures.emplace_back(icu::Formattable(int64_t(hours)), icu::MeasureUnit::createHour(status), status);
        if (minutes > 0)
            measures.emplace_back(icu::Formattable(int64_t(minutes)), icu::MeasureUnit::createMinute(status), status);
        icu::UnicodeString text;
        icu::FieldPosition position;
        format.formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
        if (U_SUCCESS(status) && !text.isEmpty())
            parts << fromIcu(text);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}
