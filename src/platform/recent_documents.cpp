/*
 * Edits the XBEL list as plain text and uses the XML reader only to learn where each bookmark
 * lies, so other programs' markup is not reformatted. `parse` gives offsets into the text it was
 * handed; `add` and `clear` splice that same text and hand it to `writeList`, while `read` turns
 * addresses back into paths. Background adds run on the one thread of `listWriter`, and `read` and
 * `clear` wait for it before they open the file. A list that does not parse is refused, not
 * overwritten.
 */
#include "platform/recent_documents.h"

#include "platform/atomic_write_batch.h"
#include "platform/file_name_bytes.h"
#include "platform/serial_pool.h"
#include "platform/test_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <ranges>

namespace {

// The pattern in `ourApplication` spells this name out again; the two have to change together, or
// entries would be written that are later not recognised.
const QString applicationName = QStringLiteral("Tavrin");
const QString bookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");

const QString emptyList = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "</xbel>\n");

// One bookmark of the list: where its text lies in the file, and what Tavrin
// reads of it.
struct Bookmark {
    // Offset of the opening "<" in the parsed text. Like the other offsets it holds for that text
    // alone: an edit shifts those that lie behind it.
    qsizetype start = 0;
    // Just past the end of its start tag.
    qsizetype tagEnd = 0;
    qsizetype end = 0;
    QString href;
    QDateTime visited;
    bool isOurs = false;
};

// The bookmarks stand in file order, which `clear` needs to edit from the end and `read` to break
// ties.
struct Parsed {
    QList<Bookmark> bookmarks;
    // Where the closing tag of the list begins.
    qsizetype closing = 0;
};

QDateTime parseTime(const QString& text)
{
    // A missing or malformed time gives an invalid QDateTime, which compares as older than a valid
    // one and so sorts last in `read`.
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// The bookmarks of an XBEL text; none when it is not well formed XBEL.
std::optional<Parsed> parse(const QString& text)
{
    QXmlStreamReader reader(text);
    Parsed parsed;
    std::optional<Bookmark> open;
    int depth = 0;
    bool isList = false;
    // The reader's offset after a token is just past its last character; an
    // element's own start is its "<" before that, since no "<" is left
    // unescaped inside a tag.
    const auto tagStart = [&] { return text.lastIndexOf(u'<', reader.characterOffset() - 1); };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1)
                isList = reader.name() == u"xbel";
            // Only direct children of the root count. `open` stays set until that child closes, so
            // an application element found at whatever depth in between belongs to it.
            if (depth == 2 && reader.name() == u"bookmark") {
                const QXmlStreamAttributes attributes = reader.attributes();
                open = Bookmark{.start = tagStart(),
                                .tagEnd = reader.characterOffset(),
                                .href = attributes.value(QLatin1StringView("href")).toString(),
                                .visited = parseTime(attributes.value(QLatin1StringView("visited")).toString())};
            }
            if (open && reader.namespaceUri() == bookmarkNamespace && reader.name() == u"application" &&
                reader.attributes().value(QLatin1StringView("name")) == applicationName)
                open->isOurs = true;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (depth == 1 && open) {
                open->end = reader.characterOffset();
                parsed.bookmarks.append(*open);
                open.reset();
            }
            if (depth == 0)
                parsed.closing = tagStart();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !isList)
        return std::nullopt;
    return parsed;
}

QString escaped(const QString& text)
{
    // The ampersands have to be escaped before the apostrophes, or the one in "&apos;" would be
    // escaped again: a&b'c becomes a&amp;b&apos;c.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&apos;"));
}

// The file's address as the list writes it: its bytes percent-encoded, so a
// name that is not UTF-8 keeps its bytes.
QString href(const QString& file)
{
    return QStringLiteral("file://") + QString::fromLatin1(FileNameBytes::bytes(file).toPercentEncoding("/"));
}

QString fileOf(const QString& href)
{
    if (!href.startsWith(u"file://"))
        return {};
    return FileNameBytes::text(QByteArray::fromPercentEncoding(href.sliced(7).toLatin1()));
}

QString timeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString applicationElement(const QDateTime& now, int count)
{
    return QStringLiteral("<bookmark:application name=\"%1\" exec=\"&apos;tavrin %u&apos;\" modified=\"%2\" count=\"%3\"/>")
        .arg(applicationName, timeText(now), QString::number(count));
}

QString newBookmark(const QString& file, const QDateTime& now)
{
    const QString time = timeText(now);
    const QString mime = QFileInfo(file).isDir() ? QStringLiteral("inode/directory")
                                                  : QMimeDatabase().mimeTypeForFile(file).name();
    // One `arg` call fills the four markers in a single pass. Chained calls would also search the
    // values already put in, and the %20 of an encoded address would be taken for a marker.
    return QStringLiteral("  <bookmark href=\"%1\" added=\"%2\" modified=\"%2\" visited=\"%2\">\n"
                          "    <info>\n"
                          "      <metadata owner=\"http://freedesktop.org\">\n"
                          "        <mime:mime-type type=\"%3\"/>\n"
                          "        <bookmark:applications>\n"
                          "          %4\n"
                          "        </bookmark:applications>\n"
                          "      </metadata>\n"
                          "    </info>\n"
                          "  </bookmark>\n")
        .arg(escaped(href(file)), time, escaped(mime), applicationElement(now, 1));
}

// Tavrin's application line in a bookmark's text.
const QRegularExpression& ourApplication()
{
    static const QRegularExpression ours(QStringLiteral("<bookmark:application\\s[^>]*name=\"Tavrin\"[^>]*/>"));
    return ours;
}

std::unexpected<FileError> listRefusal(const QString& list, const QString& why)
{
    return std::unexpected(FileError(list, QStringLiteral("The list of recent files could not be kept: %1.").arg(why)));
}

std::expected<void, FileError> writeList(const QString& list, const QString& text)
{
    if (!QDir().mkpath(QFileInfo(list).absolutePath()))
        return listRefusal(list, QStringLiteral("its folder could not be made"));
    if (auto written = AtomicWriteBatch::replace(QFile::encodeName(list), text.toUtf8()); !written)
        return listRefusal(list, written.error());
    return {};
}

// The entry already in the list, used again: its times moved on, and Tavrin's
// application line counting one more use (or added); the rest as it was.
QString usedAgain(QString element, qsizetype tagLength, const QDateTime& now)
{
    // Only the start tag is searched for the times, since elements inside the bookmark may carry a
    // `modified` of their own, as the application line does.
    QString tag = element.first(tagLength);
    for (const QString& attribute : {QStringLiteral("modified"), QStringLiteral("visited")}) {
        const QRegularExpression existing(QStringLiteral("\\s%1=\"[^\"]*\"").arg(attribute));
        const QString value = QStringLiteral(" %1=\"%2\"").arg(attribute, timeText(now));
        if (tag.contains(existing))
            tag.replace(existing, value);
        else
            tag.insert(tag.lastIndexOf(u'>'), value);
    }
    element.replace(0, tagLength, tag);
    static const QRegularExpression count(QStringLiteral("count=\"(\\d+)\""));
    if (const QRegularExpressionMatch match = ourApplication().match(element); match.hasMatch()) {
        const QRegularExpressionMatch counted = count.match(match.captured());
        // An entry without a readable count starts from 0 and is written as 1; count="3" becomes
        // 4. The search looks only at our own line, leaving other programs' counts alone.
        const int used = counted.hasMatch() ? counted.captured(1).toInt() : 0;
        element.replace(match.capturedStart(), match.capturedLength(), applicationElement(now, used + 1));
    } else if (const qsizetype end = element.indexOf(QStringLiteral("</bookmark:applications>")); end >= 0) {
        // The closing tag is taken to stand after eight spaces: two more indent the new line to
        // ten, and the tag gets its eight back on the next line.
        element.insert(end, QStringLiteral("  ") + applicationElement(now, 1) + QStringLiteral("\n        "));
    }
    return element;
}

// Changes of the list, one after another in the order asked.
QThreadPool& listWriter()
{
    // One thread matters here: `add` reads, edits and replaces the whole file, so two overlapping
    // adds could lose one of the entries.
    static SerialPool writer;
    return writer;
}

std::optional<QString> readList(const QString& list)
{
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace

namespace RecentDocuments {

QString standardPath()
{
    // Under the test host the desktop's own list is left alone.
    if (TestHost::isRunning()) {
        static const QTemporaryDir folder;
        return folder.path() + QStringLiteral("/recently-used.xbel");
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/recently-used.xbel");
}

std::expected<void, FileError> add(const QString& file, const QString& list, const QDateTime& now)
{
    // A list that exists but cannot be opened becomes an empty text, which `parse` refuses; only a
    // missing one is started anew.
    QString text = QFileInfo::exists(list) ? readList(list).value_or(QString()) : emptyList;
    const std::optional<Parsed> parsed = parse(text);
    if (!parsed)
        return listRefusal(list, QStringLiteral("it is not a list the desktop wrote"));
    const QString address = href(file);
    const auto found = std::ranges::find(parsed->bookmarks, address, &Bookmark::href);
    if (found != parsed->bookmarks.cend()) {
        const QString element = text.sliced(found->start, found->end - found->start);
        text.replace(found->start, found->end - found->start, usedAgain(element, found->tagEnd - found->start, now));
    } else {
        // After the last bookmark's line, where the closing tag's line starts.
        const qsizetype lineStart = text.lastIndexOf(u'\n', parsed->closing - 1) + 1;
        const bool ownLine = text.sliced(lineStart, parsed->closing - lineStart).trimmed().isEmpty();
        // When only blanks precede the closing tag, the entry goes in at the start of that line
        // and the tag keeps its indentation. Otherwise it goes right before the tag, after an
        // added line break.
        text.insert(ownLine ? lineStart : parsed->closing, (ownLine ? QString() : QStringLiteral("\n")) +
                                                               newBookmark(file, now));
    }
    return writeList(list, text);
}

void addInBackground(const QString& file, const QLoggingCategory& category, const QString& list)
{
    // The time is taken now, not when the task runs, so a slow queue does not alter the times of
    // use. `category` is kept as a pointer and has to outlive the task; the strings are copied.
    listWriter().start([file, list, now = QDateTime::currentDateTimeUtc(), category = &category] {
        if (auto noted = add(file, list, now); !noted)
            qCWarning(*category, "%s", qPrintable(noted.error().message()));
    });
}

std::expected<void, FileError> clear(const QString& list)
{
    // An add still queued would otherwise put its entry back after the clearing. Waiting also
    // means this must not be called from a task of that pool, which would wait for itself.
    listWriter().waitForDone();
    std::optional<QString> text = readList(list);
    if (!text)
        return {};
    const std::optional<Parsed> parsed = parse(*text);
    if (!parsed)
        return listRefusal(list, QStringLiteral("it is not a list the desktop wrote"));
    // From the last entry up, so the places of those above stay right.
    for (const Bookmark& each : std::views::reverse(parsed->bookmarks)) {
        if (!each.isOurs)
            continue;
        const QString element = text->sliced(each.start, each.end - each.start);
        // More than one application line is taken to mean that another program uses the entry too,
        // so only ours is cut, together with the line break before it.
        if (element.count(QStringLiteral("<bookmark:application ")) > 1) {
            const QRegularExpressionMatch ours = ourApplication().match(element);
            // The line it stands on goes with it.
            const qsizetype from = text->lastIndexOf(u'\n', each.start + ours.capturedStart());
            text->remove(from, each.start + ours.capturedEnd() - from);
            continue;
        }
        const qsizetype lineStart = text->lastIndexOf(u'\n', each.start - 1) + 1;
        const bool ownLine = text->sliced(lineStart, each.start - lineStart).trimmed().isEmpty();
        const qsizetype from = ownLine ? lineStart : each.start;
        // An entry with lines to itself goes with its indentation and the line break behind it,
        // leaving no blank line; one that shares its line loses only its own text.
        const qsizetype to = ownLine && text->sliced(each.end).startsWith(u'\n') ? each.end + 1 : each.end;
        text->remove(from, to - from);
    }
    return writeList(list, *text);
}

QStringList read(const QString& list, qsizetype limit)
{
    listWriter().waitForDone();
    const std::optional<QString> text = readList(list);
    const std::optional<Parsed> parsed = text ? parse(*text) : std::nullopt;
    if (!parsed)
        return {};
    // Entries are added at the end: of two used at the same moment, the
    // later one in the file is the newer.
    QList<Bookmark> ours;
    std::ranges::copy_if(std::views::reverse(parsed->bookmarks), std::back_inserter(ours), &Bookmark::isOurs);
    // The sort has to be stable to keep the reversed file order among equal times.
    std::ranges::stable_sort(ours, std::greater<>(), &Bookmark::visited);
    QStringList files;
    for (const Bookmark& each : ours) {
        // Checked against the paths gathered, so a skipped address does not use up a place; a
        // limit of 0 gives an empty list.
        if (files.size() >= limit)
            break;
        if (const QString path = fileOf(each.href); !path.isEmpty())
            files.append(path);
    }
    return files;
}

} // namespace RecentDocuments
