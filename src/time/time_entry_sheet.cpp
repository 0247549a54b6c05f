/*
 * Holds the state of a form that adds or edits one time entry. The mode decides every branch:
 * entry() gives the edited entry, or null while adding. load() fills the fields once, setters
 * change them, and commit() turns them into model changes that are saved through the clock.
 * Nothing reaches the model before commit() or deleteEntry().
 */
#include "time/time_entry_sheet.h"

#include "model/project.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"

TimeEntrySheet::TimeEntrySheet(TimeKeeper& clock, Mode mode)
    : m_clock(clock), m_mode(std::move(mode)), m_start(clock.currentDate())
{}

TimeEntry* TimeEntrySheet::entry() const
{
    const Edit* edit = std::get_if<Edit>(&m_mode);
    return edit ? edit->entry : nullptr;
}

QString TimeEntrySheet::title() const
{
    return isEditing() ? QStringLiteral("Edit entry") : QStringLiteral("Add entry");
}

QString TimeEntrySheet::primaryTitle() const
{
    return isEditing() ? QStringLiteral("Save") : QStringLiteral("Add");
}

void TimeEntrySheet::load(const QList<Project*>& projects)
{
    // A second call must not overwrite what has been typed since the first.
    if (m_loaded)
        return;
    m_loaded = true;
    if (TimeEntry* edited = entry()) {
        m_project = edited->project();
        m_start = edited->startedAt();
        m_totalText = TimeKeeper::formatClock(edited->seconds(m_clock.now()));
        m_note = edited->note();
        // Kept only for a running entry, so commit() can tell an untouched total from a typed one.
        if (edited->isRunning())
            m_loadedRunningTotal = m_totalText;
        return;
    }
    m_start = std::get<Add>(m_mode).defaultStart;
    const QList<Project*> offered = m_clock.clockProjects(projects);
    m_project = offered.isEmpty() ? nullptr : offered.first();
}

std::optional<double> TimeEntrySheet::total() const
{
    const std::optional<double> seconds = TimeKeeper::parseDuration(m_totalText);
    // A total of 00:00:00 is refused just like unreadable text, so message(), canCommit() and
    // commit() agree.
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    return seconds;
}

QString TimeEntrySheet::message() const
{
    if (!total())
        return totalRefusal.toString();
    const QString day = TimeKeeper::dayLabel(m_start, m_clock.now(), m_clock.currentCalendar());
    return QStringLiteral("Counts towards %1.").arg(day.toLower());
}

bool TimeEntrySheet::commit()
{
    const std::optional<double> typed = total();
    if (!m_project || !typed)
        return false;
    if (TimeEntry* edited = entry()) {
        // Read before any change, because it selects both the seconds and the Running flag passed
        // on.
        const bool running = edited->isRunning();
        // The field shows the running entry's time as it was when the sheet
        // opened; left as it was, the entry's time now counts, so the minutes
        // the sheet stood open are kept.
        const double seconds =
            running && m_loadedRunningTotal == m_totalText ? edited->seconds(m_clock.currentDate()) : *typed;
        edited->assign(m_project);
        edited->setNote(m_note);
        m_clock.save();
        m_clock.update(*edited, m_start, seconds, running ? TimeKeeper::Running::yes : TimeKeeper::Running::no);
        return true;
    }
    ModelContext& context = m_clock.context();
    TimeEntry* added = context.insert(ModelObject::make<TimeEntry>(m_project, m_note, m_clock.currentDate()));
    // The run is created already closed: a total of 01:30:00 is 5400 seconds, so it ends 5,400,000
    // ms after its start.
    auto run = ModelObject::make<TimeSession>(m_start, m_start.addMSecs(qint64(*typed * 1000)));
    run->setEntry(added);
    context.insert(run);
    m_clock.save();
    return true;
}

void TimeEntrySheet::deleteEntry()
{
    TimeEntry* edited = entry();
    if (!edited)
        return;
    m_clock.context().remove(edited);
    m_clock.save();
    // The deleted entry may have been the running one, in which case the ticker has to stop.
    m_clock.updateTicker();
}
