/*
 * Keeps a log window's choices (range, project filter, selected IDs, offered notes, open sheet)
 * and derives its lists from the clock on request. shownEntries() asks the clock for the entries
 * of interval() and narrows them by the filter; days(), total() and selectedEntries() take that
 * list from the caller, so one read can serve them together. Changes to a choice end in changed(),
 * after which a listener can read the new state. combine() either merges at once or fills the note
 * choices, and then chooseNote() or closeChooser() ends the step.
 */
#include "time/time_log.h"

#include "model/project.h"
#include "model/time_entry.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "time/time_export.h"
#include "time/time_keeper.h"

#include <algorithm>

TimeLog::TimeLog(TimeKeeper& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void TimeLog::setRange(LogRange range)
{
    // Setting the present range again emits nothing, so a control that echoes its own value back
    // causes no further round of updates.
    if (m_range == range)
        return;
    m_range = range;
    Q_EMIT changed();
}

void TimeLog::setFilter(std::optional<QUuid> projectID)
{
    if (m_filter == projectID)
        return;
    m_filter = projectID;
    Q_EMIT changed();
}

DateInterval TimeLog::interval() const
{
    return logRangeInterval(m_range, m_clock.now(), m_clock.currentCalendar());
}

QList<TimeEntry*> TimeLog::shownEntries() const
{
    QList<TimeEntry*> shown = m_clock.entries(interval());
    // Under a filter, an entry without a project is dropped too; the null check must come before
    // the ID is read.
    if (m_filter)
        shown.removeIf(
            [this](const TimeEntry* entry) { return !entry->project() || entry->project()->id() != *m_filter; });
    return shown;
}

QList<TimeLog::Day> TimeLog::days(const QList<TimeEntry*>& shown) const
{
    const Calendar calendar = m_clock.currentCalendar();
    // Starts as milliseconds, which compare faster than dates.
    struct Placed {
        qint64 started;
        TimeEntry* entry;
    };
    struct Group {
        QDateTime day;
        QList<Placed> entries;
    };
    QList<Group> groups;
    QHash<QDateTime, qsizetype> indexOfDay;
    // Shown entries come newest first, so the work day of one entry is
    // mostly the last one's: its span and group are found once and reused.
    qint64 dayFrom = 0;
    qint64 dayTo = 0;
    qsizetype group = -1;
    for (TimeEntry* entry : shown) {
        const QDateTime started = entry->startedAt();
        const qint64 at = started.toMSecsSinceEpoch();
        // The span is half-open: an entry starting exactly at dayTo falls outside it and gets a
        // new lookup. The initial group of -1 forces that lookup for the first entry.
        if (group < 0 || at < dayFrom || at >= dayTo) {
            // Where no work day can be computed, the entry's own start opens a span of 86400
            // seconds, so each entry still lands in a group.
            const DateInterval day = TimeKeeper::workDay(Calendar::Unit::days, started, calendar)
                                         .value_or(DateInterval{started, started.addSecs(86400)});
            dayFrom = day.start.toMSecsSinceEpoch();
            dayTo = day.end.toMSecsSinceEpoch();
            // An unseen day yields groups.size(), the index its group is about to take. With two
            // groups present, a new day gives 2, matches the size and is appended at index 2; a
            // known day gives 0 or 1 and appends nothing.
            group = indexOfDay.value(day.start, groups.size());
            if (group == groups.size()) {
                indexOfDay.insert(day.start, group);
                groups.append(Group{day.start, {}});
            }
        }
        groups[group].entries.append(Placed{at, entry});
    }
    // Sorting moves the groups, so the indexes in indexOfDay no longer hold from here on and must
    // not be used below.
    std::ranges::stable_sort(groups, std::greater{}, &Group::day);
    QList<Day> days;
    days.reserve(groups.size());
    for (Group& grouped : groups) {
        // The sort is stable, so entries with the same start in milliseconds keep the order they
        // had in the shown list.
        std::ranges::stable_sort(grouped.entries, std::greater{}, &Placed::started);
        Day day{grouped.day, {}};
        day.entries.reserve(grouped.entries.size());
        for (const Placed& placed : grouped.entries)
            day.entries.append(placed.entry);
        days.append(std::move(day));
    }
    return days;
}

double TimeLog::total(const QList<TimeEntry*>& shown) const
{
    double seconds = 0;
    for (const TimeEntry* entry : shown)
        seconds += entry->seconds(m_clock.now());
    return seconds;
}

QList<Project*> TimeLog::loggedProjects(const QList<Project*>& projects) const
{
    QList<Project*> found = m_clock.projectsWithEntries(projects);
    const NameOrder byName;
    std::ranges::stable_sort(found,
                             [&byName](const Project* a, const Project* b) { return byName(a->name(), b->name()); });
    return found;
}

QString TimeLog::emptyNote() const
{
    return QStringLiteral("Nothing logged %1.").arg(logRangeLabel(m_range).toLower());
}

bool TimeLog::isSelected(const TimeEntry& entry) const
{
    return m_selection.contains(entry.id());
}

void TimeLog::toggleSelection(const TimeEntry& entry)
{
    // remove() returns false when the ID was not in the set, and that is the case in which it has
    // to be added.
    if (!m_selection.remove(entry.id()))
        m_selection.insert(entry.id());
    Q_EMIT changed();
}

void TimeLog::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    Q_EMIT changed();
}

QList<TimeEntry*> TimeLog::selectedEntries(const QList<TimeEntry*>& shown) const
{
    QList<TimeEntry*> selected;
    for (TimeEntry* entry : shown)
        if (m_selection.contains(entry->id()))
            selected.append(entry);
    return selected;
}

void TimeLog::combine()
{
    // Only entries that are both selected and shown take part, yet the whole selection is cleared
    // after a merge. With three selected and one hidden by the filter, two go to the merge and all
    // three end up deselected.
    const QList<TimeEntry*> selected = selectedEntries(shownEntries());
    const QStringList notes = TimeKeeper::distinctNotes(selected);
    // Nothing is merged yet, and the selection stays, because chooseNote() reads it again to find
    // the entries.
    if (notes.size() >= 2) {
        m_noteChoices = notes;
        Q_EMIT changed();
        return;
    }
    m_clock.combine(selected);
    m_selection.clear();
    m_noteChoices.clear();
    Q_EMIT changed();
}

void TimeLog::chooseNote(const QString& note)
{
    // The shown entries may have changed since the chooser opened; the merge
    // then refuses, and the chooser closes all the same.
    m_clock.combine(selectedEntries(shownEntries()), note);
    m_selection.clear();
    m_noteChoices.clear();
    Q_EMIT changed();
}

void TimeLog::closeChooser()
{
    if (m_noteChoices.isEmpty())
        return;
    m_noteChoices.clear();
    Q_EMIT changed();
}

void TimeLog::deleteSelected()
{
    // The loop runs over a list built before the first removal, so removing entries does not
    // disturb it. The save follows once, after the last removal.
    for (TimeEntry* entry : selectedEntries(shownEntries()))
        m_clock.context().remove(entry);
    m_clock.save();
    m_clock.updateTicker();
    m_selection.clear();
    Q_EMIT changed();
}

QString TimeLog::exportName(const QList<Project*>& projects) const
{
    QString name = QStringLiteral("Time");
    if (m_filter) {
        // A filter project that is not in the given list leaves the name at "Time".
        const auto project = std::ranges::find(projects, *m_filter, &Project::id);
        if (project != projects.end())
            name = (*project)->name();
    }
    return name + QStringLiteral(" \u2014 ") + logRangeLabel(m_range) + QStringLiteral(".csv");
}

QString TimeLog::exportText() const
{
    return TimeExport::csv(shownEntries(), m_clock.now(), m_clock.currentCalendar());
}

void TimeLog::openAdd()
{
    m_sheet = TimeEntrySheet::Add{m_clock.now()};
    Q_EMIT changed();
}

void TimeLog::openEdit(TimeEntry& entry)
{
    // The sheet mode holds the entry's address, not a copy, so the entry must outlive the open
    // sheet.
    m_sheet = TimeEntrySheet::Edit{&entry};
    Q_EMIT changed();
}

void TimeLog::closeSheet()
{
    if (!m_sheet)
        return;
    m_sheet.reset();
    Q_EMIT changed();
}

#include "moc_time_log.cpp"
