#include "git/git_log_entry.h"

#include <QStringList>

#include <cmath>

namespace {

// The time of an "author " line: its second-to-last field, in seconds since
// 1970, fractions accepted.
std::optional<QDateTime> authorTime(QStringView rest)
{
    const QList<QStringView> fields = rest.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const double seconds = fields[fields.size() - 2].toDouble(&ok);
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

} // namespace

GitLogEntry GitLogEntry::parse(const ObjectID& id, QByteArrayView content)
{
    GitLogEntry entry{.id = id};
    const QString text = QString::fromUtf8(content);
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
