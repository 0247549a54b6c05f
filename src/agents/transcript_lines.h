#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The reading of the agents' JSON Lines files, shared by the Claude Code and
// Codex histories. Every read is bounded and every failure shrinks the
// result: a line that is not a JSON object (cut by a read, half written,
// broken) is passed over and loses only itself.
namespace TranscriptLines {

// How much of a file's head or tail is read for titles and folders.
inline constexpr qint64 window = 65'536;

// The pieces between line feeds, empty ones dropped.
QList<QByteArrayView> cut(QByteArrayView bytes);
// The line as a JSON object; nothing for anything else.
std::optional<QJsonObject> object(QByteArrayView line);

// The absolute path with "." and ".." taken out and no trailing slash; links
// are not resolved.
QString standardized(const QString& path);

// At most the first `window` bytes of the file; none when it cannot be read.
QByteArray head(const QString& file);

// The lines of `text` cut at any kind of line break (line feed, carriage
// return, vertical tab, form feed, U+0085, U+2028, U+2029), empty ones dropped.
QStringList lines(const QString& text);
// The first line of `text` that is not empty, cut at any kind of line break
// (the text itself when there is none), shortened to 70 characters with "…".
QString shortTitle(const QString& text);
// `line` shortened to 70 characters (user-perceived), with "…" in the 70th.
QString shortened(const QString& line);
// The first `count` user-perceived characters of `text`; the whole text when
// it has no more.
QString firstCharacters(const QString& text, qsizetype count);

struct Count {
    int count = 0;
    std::optional<QDateTime> started;
};
// Reads the whole file, a block at a time, and counts the lines whose bytes
// hold `needle`
// and that pass `test`; the first time stamp found is `started`.
Count countLines(const QString& file, QByteArrayView needle, const std::function<bool(const QJsonObject&)>& test);

struct File {
    QString path;
    QDateTime modified;
};
// The files of `folder` (one level, hidden ones too) whose extension is
// exactly "jsonl", with their times (the distant past when unreadable).
QList<File> jsonlFiles(const QString& folder);

} // namespace TranscriptLines
