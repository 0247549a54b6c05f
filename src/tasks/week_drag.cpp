/*
 * Writes and reads the one-line text that identifies a dragged task. Reading is strict: a
 * malformed id or day rejects the whole text instead of yielding a partial result.
 */
#include "tasks/week_drag.h"

#include "model/project_task.h"
#include "platform/finite_number.h"
#include "platform/reference_date.h"

#include <QStringList>

#include <cmath>

namespace WeekDrag {

namespace {

// Only the plain 36-character form; braces or other wrappings name no task.
std::optional<QUuid> uuid(QStringView text)
{
    // QUuid also accepts the braced form of 38 characters, so the length is checked before
    // parsing.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

// The whole text as a number: no blank before or after it.
std::optional<double> number(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    return finiteNumber(text);
}

} // namespace

QString payload(const ProjectTask& task, const std::optional<QDateTime>& day)
{
    QString text = task.id().toString(QUuid::WithoutBraces).toUpper();
    // Truncation drops the fraction towards zero, so 86400.7 is written as 86400.
    if (day)
        text += QLatin1Char('|') + QString::number(qint64(std::trunc(ReferenceDate::seconds(*day))));
    return text;
}

std::optional<Parsed> parse(const QString& text)
{
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    // Only the first bar splits. In "id|5|6" the second piece is "5|6", which is no number, so the
    // text is refused.
    QStringList pieces = bar < 0 ? QStringList{text} : QStringList{text.left(bar), text.mid(bar + 1)};
    // Empty pieces vanish before they are counted, so "id|" reads like "id" alone, with no day.
    pieces.removeIf([](const QString& piece) { return piece.isEmpty(); });
    if (pieces.isEmpty())
        return std::nullopt;
    const std::optional<QUuid> id = uuid(pieces.front());
    if (!id)
        return std::nullopt;
    if (pieces.size() == 1)
        return Parsed{*id, std::nullopt};
    const std::optional<double> seconds = number(pieces[1]);
    if (!seconds)
        return std::nullopt;
    const QDateTime day = ReferenceDate::date(*seconds);
    if (!day.isValid())
        return std::nullopt;
    return Parsed{*id, day};
}

} // namespace WeekDrag
