#include "model/time_session.h"

#include "model/time_entry.h"

#include <algorithm>

TimeSession::TimeSession(QDateTime start, std::optional<QDateTime> end) : m_start(std::move(start)), m_end(std::move(end))
{}

void TimeSession::setEntry(TimeEntry* entry)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &TimeSession::m_entry, entry, &TimeEntry::m_sessions);
}

double TimeSession::seconds(const QDateTime& now) const
{
    return double(milliseconds(now)) / 1000.0;
}

qint64 TimeSession::milliseconds(const QDateTime& now) const
{
    const QDateTime end = m_end.value_or(now);
    if (!m_start.isValid() || !end.isValid())
        return 0;
    return std::max<qint64>(m_start.msecsTo(end), 0);
}

const EntityDescription& TimeSession::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TimeSession"), [] { return ModelObject::make<TimeSession>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), awaitedParentAttribute(),
         indexed(attribute("start", &TimeSession::m_start)),
         // The clock looks for the open run, the one without an end.
         indexed(attribute("end", &TimeSession::m_end))},
        {toOne("entry", &TimeSession::m_entry, "TimeEntry", "sessions")}, {},
        // The figures of a project sum its entries' sessions
        // without reading the sessions' rows.
        {{QStringLiteral("entry"), QStringLiteral("start"), QStringLiteral("end")}});
    return description;
}
