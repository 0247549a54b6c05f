/*
 * Answers with the time entries of a span of work days, which is today's unless the query says
 * otherwise. The words from and to are each turned into a work day, the span is joined from them
 * and checked, and then the clock is asked for its entries.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/records/entry_dto.h"
#include "time/time_keeper.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// 92 days hold any three calendar months in a row, such as July to September: 31 + 31 + 30.
constexpr qint64 longestSpanSeconds = 92 * 86400;

// The work day that holds the moment, or the 24 hours from it.
DateInterval workDayAround(const QDateTime& moment, const Calendar& calendar)
{
    return TimeKeeper::workDay(Calendar::Unit::days, moment, calendar)
        .value_or(DateInterval{moment, moment.addSecs(86400)});
}

// The work day of a calendar day, found from its noon, which no work-day
// boundary comes near.
std::optional<DateInterval> workDayOf(const QString& text, const QDateTime& now, const Calendar& calendar)
{
    const auto day = AgentAPI::readDayWord(text, now, calendar);
    if (!day)
        return std::nullopt;
    // 43200 seconds are the 12 hours from the day's start to noon.
    return workDayAround(day->addSecs(43200), calendar);
}

} // namespace

HTTPResponse AgentRoutes::listTime(AgentAPI& api, const AgentAPI::Call& call)
{
    if (!api.clock)
        return AgentAPI::noClock();
    TimeKeeper& clock = *api.clock;
    // Read once, so that the default span, the day words and the entries' lengths rest on the same
    // moment.
    const QDateTime now = clock.currentDate();
    const Calendar calendar = clock.currentCalendar();
    const QHash<QString, QString> query = call.request.query();

    DateInterval span = workDayAround(now, calendar);
    if (const auto from = query.constFind(u"from"_s); from != query.constEnd()) {
        const std::optional<DateInterval> day = workDayOf(*from, now, calendar);
        if (!day)
            return HTTPResponse::error(u"from is YYYY-MM-DD, today or yesterday."_s, 400);
        // Sets both ends, so from alone asks for that one work day.
        span = *day;
    }
    if (const auto to = query.constFind(u"to"_s); to != query.constEnd()) {
        const std::optional<DateInterval> day = workDayOf(*to, now, calendar);
        if (!day)
            return HTTPResponse::error(u"to is YYYY-MM-DD, today or yesterday."_s, 400);
        // Moves only the end, so the last day is included: from the 1st to the 3rd is three work
        // days. Without from, the start is still today's.
        span.end = day->end;
    }
    if (span.end <= span.start || span.start.secsTo(span.end) > longestSpanSeconds)
        return HTTPResponse::error(u"Ask for up to three months at a time, with to on or after from."_s, 400);

    // The records below are built with clock.now(), so the clock is first set to the moment the
    // span was worked out from.
    clock.setNow(now);
    QJsonArray entries;
    for (const TimeEntry* entry : clock.entries(span))
        entries.append(EntryDTO(*entry, clock.now()).toJson());
    return HTTPResponse::json(entries);
}
