#include "git/git_log_entry.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The time of an "author " line: its second-to-last field (fields are
// separated by runs of spaces), in seconds since 1970, fractions accepted.
std::optional<QDateTime> authorTime(QStringView rest)
{
    const auto withoutTrailingSpaces = [](QStringView text) {
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    };
    const QStringView fields = withoutTrailingSpaces(rest);
    const QStringView beforeLast = withoutTrailingSpaces(fields.left(std::max<qsizetype>(fields.lastIndexOf(u' '), 0)));
    if (beforeLast.isEmpty())
        return std::nullopt;
    const QStringView field = beforeLast.sliced(beforeLast.lastIndexOf(u' ') + 1);
    // Whole seconds of up to 12 digits, the usual case, are exact in the
    // floating-point reading too (even times 1,000), so they skip it.
    if (field.size() <= 12 &&
        std::all_of(field.begin(), field.end(), [](QChar c) { return c.isDigit() && c < u'\x80'; })) {
        qint64 seconds = 0;
        for (const QChar c : field)
            seconds = seconds * 10 + (c.unicode() - u'0');
        return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
    }
    bool ok = false;
    const double seconds = field.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), Qt::UTC);
}

// The name of an "author " line: everything before the address, without the
// surrounding spaces and tabs.
QString authorName(QStringView rest)
{
    QStringView name = rest.left(rest.indexOf(u'<') < 0 ? rest.size() : rest.indexOf(u'<'));
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t'))
        name = name.sliced(1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t'))
        name.chop(1);
    return name.toString();
}

// A commit's text as git shows it: in the encoding its "encoding" header
// names, else UTF-8, else (for messages written by tools that ignored the
// setting) Latin-1, which reads every byte as some letter rather than as
// replacement marks.
QString commitText(QByteArrayView content)
{
    const qsizetype headerEnd = content.indexOf("\n\n");
    const QByteArrayView header = headerEnd < 0 ? content : content.first(headerEnd);
    for (qsizetype start = 0; start < header.size();) {
        qsizetype end = header.indexOf('\n', start);
        if (end < 0)
            end = header.size();
        const QByteArrayView line = header.sliced(start, end - start);
        if (line.startsWith("encoding ")) {
            QStringDecoder named(line.sliced(9).trimmed().toByteArray().constData());
            if (named.isValid())
                return named.decode(content);
        }
        start = end + 1;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(content);
    return utf8.hasError() ? QString::fromLatin1(content) : text;
}

} // namespace

GitLogEntry GitLogEntry::parse(const ObjectID& id, QByteArrayView content)
{
    GitLogEntry entry{.id = id};
    const QString text = commitText(content);
    const qsizetype headerEnd = text.indexOf(QStringLiteral("\n\n"));
    const QStringView header = headerEnd < 0 ? QStringView(text) : QStringView(text).left(headerEnd);
    const QStringView message = headerEnd < 0 ? QStringView() : QStringView(text).sliced(headerEnd + 2);

    for (const QStringView line : header.split(u'\n', Qt::SkipEmptyParts)) {
        if (!entry.parent && line.startsWith(u"parent "))
            entry.parent = ObjectID::fromHex(line.sliced(7));
        else if (line.startsWith(u"author ")) {
            entry.author = authorName(line.sliced(7));
            entry.date = authorTime(line.sliced(7));
        }
    }
    for (const QStringView line : message.split(u'\n')) {
        if (!line.isEmpty()) {
            entry.headline = line.toString();
            break;
        }
    }
    return entry;
}
