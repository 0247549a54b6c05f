#include "app/shown_week.h"

#include "app/set_announced.h"
#include "model/week.h"
#include "platform/calendar.h"

ShownWeek::ShownWeek(QObject* parent) : QObject(parent), m_weekAnchor(QDateTime::currentDateTimeUtc()) {}

void ShownWeek::setWeekAnchor(QDateTime anchor)
{
    setAnnounced(*this, m_weekAnchor, std::move(anchor), &ShownWeek::weekAnchorChanged);
}

void ShownWeek::shiftWeek(int weeks)
{
    const Calendar calendar = Calendar::current();
    setWeekAnchor(Week(m_weekAnchor, calendar).shifted(weeks, calendar).start());
}

#include "moc_shown_week.cpp"
