#include "model/time_session.h"

#include "model/time_entry.h"

#include <cmath>

TimeSession::TimeSession(QDateTime start, std::optional<QDateTime> end) : start_(std::move(start)), end_(std::move(end))
{}

void TimeSession::setEntry(TimeEntry* entry)
{
    relate(*this, &TimeSession::entry_, entry, &TimeEntry::sessions_);
}

double TimeSession::seconds(const QDateTime& now) const
{
    const QDateTime end = end_.value_or(now);
    const double span = double(start_.msecsTo(end)) / 1000.0;
    if (std::isnan(span) || span < 0 || !start_.isValid() || !end.isValid())
        return 0;
    return span;
}

const EntityDescription& TimeSession::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TimeSession"), [] { return ModelObject::make<TimeSession>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), attribute("start", &TimeSession::start_),
         attribute("end", &TimeSession::end_)},
        {toOne("entry", &TimeSession::entry_, "TimeEntry", "sessions")});
    return description;
}
