// Work days (05:00 to 05:00), the weeks and months built on them, totals and
// the merging of entries of one project and one work day.

#include "time/time_keeper.h"

#include "model/project.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/week.h"
#include "platform/store/model_context.h"

#include <algorithm>

namespace {

// Used only by dayFrom. Calendar days can last 23 or 25 hours at a clock change, so
// calendarInterval steps with the calendar instead.
constexpr qint64 secondsPerDay = 86400;

// The calendar's day, week or month that contains the date.
std::optional<DateInterval> calendarInterval(Calendar::Unit unit, const QDateTime& date, const Calendar& calendar)
{
    using Unit = Calendar::Unit;
    const QDateTime day = calendar.startOfDay(date);
    if (!day.isValid())
        return std::nullopt;
    QDateTime start = day;
    switch (unit) {
    case Unit::days:
        break;
    case Unit::weeks:
        start = Week(day, calendar).start();
        break;
    case Unit::months: {
        const std::optional<int> dayOfMonth = calendar.dayOfMonth(day);
        // The 17th steps by 1 - 17 = -16 days and lands on the 1st.
        const std::optional<QDateTime> first =
            dayOfMonth ? calendar.adding(Unit::days, 1 - *dayOfMonth, day) : std::nullopt;
        if (!first)
            return std::nullopt;
        // Taken to the start of the day again, in case the step back lands on another hour of the
        // 1st.
        start = calendar.startOfDay(*first);
        break;
    }
    }
    // One calendar unit rather than a fixed length, so months of 28 to 31 days and days with a
    // clock change end where the next one starts.
    const std::optional<QDateTime> next = calendar.adding(unit, 1, start);
    if (!start.isValid() || !next)
        return std::nullopt;
    return DateInterval{start, calendar.startOfDay(*next)};
}

// Sorts its own copy, so the caller's list keeps its order. The sort is stable: of entries that
// began together, the one given first stays first, which decides the survivor in combine() and the
// order of notes.
QList<TimeEntry*> inStartOrder(QList<TimeEntry*> entries)
{
    std::ranges::stable_sort(entries, {}, &TimeEntry::startedAt);
    return entries;
}

DateInterval dayFrom(const QDateTime& date)
{
    return {date, date.addSecs(secondsPerDay)};
}

} // namespace

// Shifts the date back five hours, finds the calendar period there and shifts both ends forward
// again. Tuesday 03:00 becomes Monday 22:00, so the result is Monday 05:00 to Tuesday 05:00;
// likewise 03:00 on the 1st still belongs to the month before.
std::optional<DateInterval> TimeKeeper::workDay(Calendar::Unit unit, const QDateTime& date, const Calendar& calendar)
{
    const qint64 shift = qint64(dayStartHour) * 3600;
    const std::optional<DateInterval> interval = calendarInterval(unit, date.addSecs(-shift), calendar);
    if (!interval)
        return std::nullopt;
    return DateInterval{interval->start.addSecs(shift), interval->end.addSecs(shift)};
}

DateInterval TimeKeeper::workPeriod(const QDateTime& date, Calendar::Unit unit, const Calendar& calendar)
{
    if (std::optional<DateInterval> period = workDay(unit, date, calendar))
        return *period;
    return workDay(Calendar::Unit::days, date, calendar).value_or(dayFrom(date));
}

DateInterval TimeKeeper::workWeek(const QDateTime& date, const Calendar& calendar)
{
    return workPeriod(date, Calendar::Unit::weeks, calendar);
}

DateInterval TimeKeeper::workMonth(const QDateTime& date, const Calendar& calendar)
{
    return workPeriod(date, Calendar::Unit::months, calendar);
}

double TimeKeeper::total(const DateInterval& interval, const Project* project)
{
    double seconds = 0;
    for (const TimeEntry* entry : allEntries()) {
        if (project && !(entry->project() && entry->project()->id() == project->id()))
            continue;
        // An entry counts whole in the period it started in: one run from 04:50 to 06:00 adds all
        // 4200 seconds to the earlier work day.
        if (interval.contains(entry->startedAt()))
            seconds += entry->seconds(m_now);
    }
    return seconds;
}

double TimeKeeper::todayTotal(const Project* project)
{
    const Calendar calendar = currentCalendar();
    // The day is chosen by m_now, the same moment up to which total() counts open runs.
    return total(workDay(Calendar::Unit::days, m_now, calendar).value_or(dayFrom(m_now)), project);
}

std::optional<QString> TimeKeeper::canCombine(const QList<TimeEntry*>& entries)
{
    if (entries.size() < 2)
        return QStringLiteral("Select two or more entries.");
    const auto projectOf = [](const TimeEntry* entry) {
        // Entries without a project compare equal, so they can be merged with each other but not
        // with an entry that has one.
        return entry->project() ? std::optional(entry->project()->id()) : std::nullopt;
    };
    if (std::ranges::any_of(entries, [&](const TimeEntry* e) { return projectOf(e) != projectOf(entries[0]); }))
        return QStringLiteral("Entries belong to different projects.");
    const Calendar calendar = currentCalendar();
    const auto dayOf = [&calendar](const TimeEntry* entry) {
        const QDateTime started = entry->startedAt();
        // Starts at 23:00 and at 02:00 that night share a work day; 04:59 and 05:01 do not.
        return workDay(Calendar::Unit::days, started, calendar).value_or(dayFrom(started)).start;
    };
    const QDateTime firstDay = dayOf(entries[0]);
    if (std::ranges::any_of(entries, [&](const TimeEntry* e) { return dayOf(e) != firstDay; }))
        return QStringLiteral("Entries are on different days.");
    return std::nullopt;
}

QStringList TimeKeeper::distinctNotes(const QList<TimeEntry*>& entries)
{
    QStringList notes;
    QStringList seen; // canonically composed, so equivalent spellings meet
    for (const TimeEntry* entry : inStartOrder(entries)) {
        const QString note = entry->note();
        if (note.isEmpty())
            continue;
        QString composed = note.normalized(QString::NormalizationForm_C);
        if (seen.contains(composed))
            continue;
        seen.append(std::move(composed));
        notes.append(note);
    }
    return notes;
}

TimeEntry* TimeKeeper::combine(const QList<TimeEntry*>& entries, const std::optional<QString>& note)
{
    // A value here is the reason for refusing, so nothing has been changed yet when this returns.
    if (canCombine(entries))
        return nullptr;
    const QList<TimeEntry*> ordered = inStartOrder(entries);
    TimeEntry* survivor = ordered.constFirst();
    // A given note wins even when it is empty. Without one, only the first distinct note is kept,
    // and the note is empty when no entry has any.
    survivor->setNote(note.value_or(distinctNotes(ordered).value(0)));
    for (TimeEntry* other : ordered.sliced(1)) {
        if (other == survivor) // listed twice: it must not delete itself
            continue;
        for (TimeSession* session : other->liveSessions()) {
            if (!session->end()) // an open run stays with the computer whose clock runs it
                survivor->setDeviceID(other->deviceID());
            // Runs move over before their old entry is removed below, so their time stays with the
            // survivor.
            session->setEntry(survivor);
        }
        m_context.remove(other);
    }
    save();
    updateTicker();
    return survivor;
}
