#include "model/time_session.h"

#include "model/time_entry.h"

#include <algorithm>

TimeSession::TimeSession(QDateTime start, std::optional<QDateTime> end) : start_(std::move(start)), end_(std::move(end))
{}

void TimeSession::setEntry(TimeEntry* entry)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &TimeSession::entry_, entry, &TimeEntry::sessions_);
}

double TimeSession::seconds(const QDateTime& now) const
{
    return double(milliseconds(now)) / 1000.0;
}

qint64 TimeSession::milliseconds(const QDateTime& now) const
{
    const QDateTime end = end_.value_or(now);
    if (!start_.isValid() || !end.isValid())
        return 0;
    return std::max<qint64>(start_.msecsTo(end), 0);
}

const EntityDescription& TimeSession::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TimeSession"), [] { return ModelObject::make<TimeSession>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), awaitedParentAttribute(),
         indexed(attribute("start", &TimeSession::start_)),
         // The clock looks for the open run, the one without an end.
         indexed(attribute("end", &TimeSession::end_))},
        {toOne("entry", &TimeSession::entry_, "TimeEntry", "sessions")}, {},
        // The figures of a project sum its entries' sessions
        // without reading the sessions' rows.
        {{QStringLiteral("entry"), QStringLiteral("start"), QStringLiteral("end")}});
    return description;
}
