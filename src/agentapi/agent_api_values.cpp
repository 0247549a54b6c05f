#include "agentapi/agent_api.h"

#include "agentapi/agent_text.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/uuid_text.h"

#include <QStringList>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// A whole base-10 number with an optional leading "+"; anything else reads as none.
std::optional<qint64> unsignedNumber(const QString& piece)
{
    const QStringView digits = piece.startsWith(u'+') ? QStringView(piece).mid(1) : QStringView(piece);
    if (digits.isEmpty() || !std::ranges::all_of(digits, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

std::expected<QDateTime, AgentAPI::DayError> AgentAPI::readDay(const QString& text, const Calendar& calendar)
{
    QList<qint64> numbers;
    for (const QString& piece : text.split(u'-', Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = unsignedNumber(piece))
            numbers.append(*number);
    }
    if (numbers.size() != 3)
        return std::unexpected(DayError::notADay);
    const auto fits = [](qint64 n) { return n > 0 && n <= std::numeric_limits<int>::max(); };
    if (!std::ranges::all_of(numbers, fits))
        return std::unexpected(DayError::outsideCalendar);
    // A day the calendar does not have (30 February, month 13) is refused
    // rather than carried over into a neighbouring day.
    const QDate date{int(numbers[0]), int(numbers[1]), int(numbers[2])};
    if (!date.isValid())
        return std::unexpected(DayError::outsideCalendar);
    QTimeZone zone(calendar.timeZoneId().toUtf8());
    if (!zone.isValid())
        zone = QTimeZone::utc();
    // Noon is never inside a daylight-saving gap; the calendar then finds the
    // day's real start.
    const QDateTime start = calendar.startOfDay(QDateTime(date, QTime(12, 0), zone));
    if (!start.isValid())
        return std::unexpected(DayError::outsideCalendar);
    return start;
}

std::expected<QDateTime, AgentAPI::DayError> AgentAPI::readDayWord(const QString& text, const QDateTime& now,
                                                                   const Calendar& calendar)
{
    const QString word = AgentText::trimmedBlanks(text).toLower();
    int offset = 0;
    if (word == u"tomorrow"_s)
        offset = 1;
    else if (word == u"yesterday"_s)
        offset = -1;
    else if (word != u"today"_s)
        return readDay(text, calendar);
    const std::optional<QDateTime> day = calendar.adding(Calendar::Unit::days, offset, calendar.startOfDay(now));
    if (!day)
        return std::unexpected(DayError::notADay);
    return *day;
}

QString AgentAPI::dayText(const QDateTime& date, const Calendar& calendar)
{
    return QString::asprintf("%04d-%02d-%02d", calendar.year(date).value_or(0), calendar.month(date).value_or(0),
                             calendar.dayOfMonth(date).value_or(0));
}

QString AgentAPI::stageLabel(Stage stage)
{
    QString label = rawText(stage);
    if (!label.isEmpty())
        label[0] = label[0].toUpper();
    return label;
}

QString AgentAPI::columnLabel(TaskColumn column)
{
    switch (column) {
    case TaskColumn::backlog:
    case TaskColumn::todo:
        return u"To do"_s;
    case TaskColumn::doing:
        return u"In progress"_s;
    case TaskColumn::review:
        return u"In review"_s;
    case TaskColumn::done:
        return u"Done"_s;
    }
    return {};
}

QString AgentAPI::projectLink(const Project& project)
{
    return u"tavrin://project/"_s + uuidText(project.id());
}

QString AgentAPI::taskLink(const ProjectTask& task)
{
    return u"tavrin://task/"_s + uuidText(task.id());
}
