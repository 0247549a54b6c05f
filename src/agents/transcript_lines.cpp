/*
 * Cuts transcript bytes into lines, parses them as JSON objects and derives titles, counts and
 * start times from them. Counting works on raw bytes and parses a line only when it must, while
 * titles are cut from decoded text by user-perceived characters. The byte pieces are views, so the
 * buffer they were cut from has to stay unchanged while they are in use.
 */
#include "agents/transcript_lines.h"

#include "model/distant_past.h"
#include "platform/json_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028) ||
           c == QChar(0x2029);
}

std::optional<QDateTime> timestamp(const QJsonObject& line)
{
    const QJsonValue value = line.value(QStringLiteral("timestamp"));
    if (!value.isString())
        return std::nullopt;
    // With or without fractional seconds.
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace

QList<QByteArrayView> TranscriptLines::cut(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end > start)
            lines.append(bytes.sliced(start, end - start));
        // Steps over the line feed; after a last line without one, start passes the size and the
        // loop ends.
        start = end + 1;
    }
    return lines;
}

std::optional<QJsonObject> TranscriptLines::object(QByteArrayView line)
{
    auto read = JsonReader::read(line, {.loneSurrogates = JsonReader::LoneSurrogates::Kept});
    if (!read)
        return std::nullopt;
    return read->toObject();
}

QString TranscriptLines::standardized(const QString& path)
{
    // A relative path is taken from the process's current directory.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QByteArray TranscriptLines::head(const QString& file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    return input.read(window);
}

QString TranscriptLines::shortened(const QString& line)
{
    // Equal sizes mean nothing was cut: 70 characters stay whole, while 71 become 69 and the
    // ellipsis.
    if (firstCharacters(line, 70).size() == line.size())
        return line;
    return firstCharacters(line, 69) + QChar(0x2026);
}

QString TranscriptLines::firstCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Moves one grapheme at a time, so an accented letter or emoji made of several code units
    // isn't split. No further boundary means the text is shorter than count.
    for (qsizetype seen = 0; seen < count; ++seen)
        if (graphemes.toNextBoundary() < 0)
            return text;
    return text.first(graphemes.position());
}

QStringList TranscriptLines::lines(const QString& text)
{
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the end to close a last piece that has no line break. The empty piece
    // inside "\r\n" is dropped.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        if (i > start)
            pieces << text.sliced(start, i - start);
        start = i + 1;
    }
    return pieces;
}

QString TranscriptLines::shortTitle(const QString& text)
{
    const QStringList pieces = lines(text);
    return shortened(pieces.isEmpty() ? text : pieces.first());
}

TranscriptLines::Count TranscriptLines::countLines(const QString& file, QByteArrayView needle,
                                                   const std::function<bool(const QJsonObject&)>& test)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    Count result;
    const auto take = [&](QByteArrayView bytes) {
        for (const QByteArrayView line : cut(bytes)) {
            // Lines are parsed until one has a valid time, whether or not they hold the needle.
            if (!result.started) {
                if (const auto parsed = object(line))
                    result.started = timestamp(*parsed);
            }
            // The cheap byte search spares most parsing; the test then decides, as the needle may
            // merely stand in some text.
            if (!line.contains(needle))
                continue;
            if (const auto parsed = object(line); parsed && test(*parsed))
                ++result.count;
        }
    };
    // Read a block at a time rather than mapped: memory stays bounded however
    // long the transcript, and an agent that cuts its file short meanwhile
    // only ends the read early.
    QByteArray pending;
    for (;;) {
        const QByteArray block = input.read(1 << 20);
        if (block.isEmpty())
            break;
        pending += block;
        const qsizetype last = pending.lastIndexOf('\n');
        // A line longer than one block is gathered over several reads.
        if (last < 0)
            continue;
        // With "ab\ncd" pending, "ab" is counted and "cd" waits for the next block. The views are
        // used up before remove shifts the bytes.
        take(QByteArrayView(pending).first(last));
        pending.remove(0, last + 1);
    }
    // The last line may have no line feed after it.
    take(pending);
    return result;
}

QList<TranscriptLines::File> TranscriptLines::jsonlFiles(const QString& folder)
{
    QList<File> files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QStringLiteral("jsonl"))
            continue;
        const QDateTime date = entry.lastModified().toUTC();
        files.append({entry.filePath(), date.isValid() ? date : distantPast()});
    }
    return files;
}
