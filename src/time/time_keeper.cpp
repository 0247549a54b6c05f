/*
 * Tracks which entry is running on this computer, where running means having a TimeSession without
 * an end. Starting, stopping and resuming change model objects first, then save() writes them and
 * brings the cached lists up to date, and updateTicker() starts or drops the ticker to match. That
 * order recurs throughout, and stop() leaves the last two steps to its caller. While the ticker
 * lives, it moves m_now and periodically stores a heartbeat, from which the constructor closes a
 * run left open by an earlier process.
 */
#include "time/time_keeper.h"

#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/device_id.h"
#include "platform/store/model_context.h"
#include "time/sleep_watch.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Compares ids rather than pointers; a null project matches nothing.
bool sameProject(const Project* a, const Project& b)
{
    return a && a->id() == b.id();
}

} // namespace

TimeKeeper::TimeKeeper(ModelContext& context, Defaults& defaults, Setup setup)
    : m_context(context), m_defaults(defaults), m_setup(std::move(setup)), m_deviceID(deviceID(defaults)),
      m_now(m_setup.currentDate())
{
    // Recovery has to come first: updateTicker() removes the heartbeat when nothing runs, and a
    // ticker started for the leftover run would go on counting it.
    recoverFromHeartbeat();
    updateTicker();
    // The context has one change signal for edits and saves alike; either may
    // have changed what a fetch returns, so the caches follow both.
    connect(&m_context, &ModelContext::changed, this, [this] {
        follow(m_context.touchedObjects());
        setRevision(m_revision + 1);
    });
    if (m_setup.sleepWatch)
        connect(m_setup.sleepWatch, &SleepWatch::willSleep, this, [this] { pauseForSleep(currentDate()); });
    if (m_setup.stopsOnQuit)
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TimeKeeper::stopAndSave);
}

TimeKeeper::TimeKeeper(ModelContext& context, Defaults& defaults) : TimeKeeper(context, defaults, Setup{}) {}

std::unique_ptr<TimeKeeper> TimeKeeper::forApplication(ModelContext& context, Defaults& defaults)
{
    auto watch = std::make_unique<SleepWatch>();
    watch->listenToLogind();
    auto keeper =
        std::make_unique<TimeKeeper>(context, defaults, Setup{.sleepWatch = watch.get(), .stopsOnQuit = true});
    // The keeper becomes the owner only once it is built; until then the unique_ptr frees the
    // watch if construction throws.
    watch.release()->setParent(keeper.get());
    return keeper;
}

TimeKeeper::~TimeKeeper() = default;

std::unique_ptr<QObject> TimeKeeper::secondTimer(std::function<void()> onTick)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(1000);
    timer->setTimerType(Qt::CoarseTimer); // lets the system bundle wake-ups
    // The timer is its own connection context, so destroying the returned object ends the ticks.
    connect(timer.get(), &QTimer::timeout, timer.get(), std::move(onTick));
    timer->start();
    return timer;
}

void TimeKeeper::setNow(const QDateTime& now)
{
    if (m_now == now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
}

void TimeKeeper::setRevision(int revision)
{
    m_revision = revision;
    Q_EMIT revisionChanged();
}

void TimeKeeper::setPausedBySleep(TimeEntry* entry)
{
    if (m_pausedBySleep == entry)
        return;
    m_pausedBySleep = entry;
    Q_EMIT pausedBySleepChanged();
}

template <class T> QList<T*> TimeKeeper::cached(Cache<T>& cache)
{
    if (!cache)
        cache = m_context.fetch<T>().value_or(QList<T*>{});
    // Works on a copy, so dropping deleted rows here leaves the cached list itself unchanged.
    QList<T*> rows = *cache;
    // Deleted since the last change the cache followed.
    rows.removeIf([](const T* row) { return row->isDeleted(); });
    return rows;
}

namespace {

// Brings a cached list in store order in line with the touched objects of its
// type: deleted ones leave it, live ones join it in their place. An object
// whose insertion was rolled back may leave its row number to a newer one.
template <class T> void followTouched(QList<T*>& rows, const QSet<ModelObject*>& touched)
{
    const EntityDescription& entity = T::entityDescription();
    QSet<const ModelObject*> gone;
    std::vector<T*> joining;
    for (ModelObject* object : touched) {
        // The static_cast below relies on this check, since the touched set mixes objects of
        // several types.
        if (&object->entity() != &entity)
            continue;
        if (object->isDeleted())
            gone.insert(object);
        else
            joining.push_back(static_cast<T*>(object));
    }
    if (!gone.isEmpty())
        rows.removeIf([&gone](const T* row) { return gone.contains(row); });
    // The row number only finds the place; the pointer decides. With rows numbered 4, 7, 7, 9 the
    // search lands on the first 7 and steps on until it meets this very object or a higher number.
    const auto isListed = [&rows](const T* object) {
        auto at = std::ranges::lower_bound(rows, object->persistentId(), {}, &T::persistentId);
        while (at != rows.end() && (*at)->persistentId() == object->persistentId() && *at != object)
            ++at;
        return at != rows.end() && *at == object;
    };
    std::erase_if(joining, isListed);
    if (joining.empty())
        return;
    std::ranges::sort(joining, {}, &T::persistentId);
    const qsizetype kept = rows.size();
    rows.append(QList<T*>(joining.begin(), joining.end()));
    // Both halves are sorted by now, so a merge is enough: rows 2, 5, 9 joined by 7 become 2, 5,
    // 7, 9. The lookup above needs this order on the next call.
    std::inplace_merge(rows.begin(), rows.begin() + kept, rows.end(),
                       [](const T* a, const T* b) { return a->persistentId() < b->persistentId(); });
}

} // namespace

void TimeKeeper::follow(const QSet<ModelObject*>& touched)
{
    // A list not fetched yet is left alone; its first use reads the store anyway.
    if (m_cachedEntries)
        followTouched(*m_cachedEntries, touched);
    if (m_cachedSessions)
        followTouched(*m_cachedSessions, touched);
}

QList<TimeSession*> TimeKeeper::allSessions()
{
    return cached(m_cachedSessions);
}

QList<TimeEntry*> TimeKeeper::allEntries()
{
    return cached(m_cachedEntries);
}

// A run counts as another computer's only when its entry names a different device. Without an
// entry or a device id it is treated as this one's.
bool TimeKeeper::isThisComputers(const TimeSession& session) const
{
    const TimeEntry* entry = session.entry();
    const std::optional<QUuid> device = entry ? entry->deviceID() : std::nullopt;
    return !device || *device == m_deviceID;
}

TimeSession* TimeKeeper::runningSession()
{
    // Only open runs are read: the clock asks this on every start and tick.
    const auto open =
        m_context.fetch<TimeSession>(StoreRequest{.predicate = StorePredicate::isNull(QStringLiteral("end"))});
    for (TimeSession* session : open.value_or(QList<TimeSession*>{}))
        if (isThisComputers(*session))
            return session;
    return nullptr;
}

TimeEntry* TimeKeeper::runningEntry()
{
    TimeSession* running = runningSession();
    return running ? running->entry() : nullptr;
}

bool TimeKeeper::isRunningOn(const ProjectTask& task)
{
    const TimeEntry* entry = runningEntry();
    return entry && entry->taskID() == task.id();
}

TimeEntry* TimeKeeper::latestEntry(const Project& project)
{
    TimeEntry* latest = nullptr;
    // The comparison is strict, so among entries with equal starts the first in the list wins.
    for (TimeEntry* entry : allEntries())
        if (sameProject(entry->project(), project) && (!latest || entry->startedAt() > latest->startedAt()))
            latest = entry;
    return latest;
}

double TimeKeeper::runningSeconds()
{
    const TimeEntry* entry = runningEntry();
    // Measured against m_now, not the clock, so the figure moves only when m_now does.
    return entry ? entry->seconds(m_now) : 0;
}

TimeSession* TimeKeeper::addRun(TimeEntry& entry, const QDateTime& start, std::optional<QDateTime> end)
{
    // An open run claims the entry for this computer, because isThisComputers() looks for the
    // device there. A closed run leaves the entry's device as it is.
    if (!end)
        entry.setDeviceID(m_deviceID);
    auto session = ModelObject::make<TimeSession>(start, std::move(end));
    session->setEntry(&entry);
    return m_context.insert(session);
}

void TimeKeeper::start(Project& project, ProjectTask* task)
{
    setPausedBySleep(nullptr);
    const std::optional<QUuid> taskID = task ? std::optional(task->id()) : std::nullopt;
    // The same project with the same task just runs on; another task of that project, or none,
    // gets a new entry.
    if (const TimeEntry* running = runningEntry();
        running && sameProject(running->project(), project) && running->taskID() == taskID)
        return;
    stop(currentDate());
    save();
    updateTicker();

    // One reading serves the entry and its first run, so both carry the same date.
    const QDateTime date = currentDate();
    auto entry = ModelObject::make<TimeEntry>(&project, QString(), date);
    entry->setTaskID(taskID);
    m_context.insert(entry);
    addRun(*entry, date, std::nullopt);
    save();
    updateTicker();
}

void TimeKeeper::stop(const QDateTime& date)
{
    TimeSession* running = runningSession();
    if (!running)
        return;
    TimeEntry* entry = running->entry();
    // The end never precedes the start: a run begun at 10:00 and stopped with a date of 09:58 ends
    // at 10:00.
    running->setEnd(std::max(running->start(), date));
    if (running->seconds(date) <= shortestRunSeconds)
        m_context.remove(running);
    // Checked after the removal above, so an entry whose only run was too short goes with it.
    if (entry && entry->liveSessions().isEmpty())
        m_context.remove(entry);
}

void TimeKeeper::stopAndSave()
{
    setPausedBySleep(nullptr);
    stop(currentDate());
    save();
    updateTicker();
}

bool TimeKeeper::resume(TimeEntry& entry)
{
    if (runningEntry() || entry.isDeleted())
        return false;
    QList<TimeSession*> sessions = entry.liveSessions();
    if (sessions.isEmpty())
        return false;
    std::ranges::stable_sort(sessions, {}, &TimeSession::start);
    TimeSession* last = sessions.constLast();
    if (!last->end())
        return false;
    // Reopens the last run instead of adding one, so the gap since its end counts as worked time;
    // continueLatest() adds a new run and leaves the gap out.
    last->setEnd(std::nullopt);
    entry.setDeviceID(m_deviceID);
    save();
    updateTicker();
    return true;
}

void TimeKeeper::toggle(Project& project)
{
    if (const TimeEntry* running = runningEntry(); running && sameProject(running->project(), project))
        stopAndSave();
    else
        start(project);
}

// Does nothing when the project has no entry or its latest is already running. Otherwise it stops
// whatever else runs before adding a run to that entry.
void TimeKeeper::continueLatest(Project& project)
{
    setPausedBySleep(nullptr);
    const TimeEntry* latest = latestEntry(project);
    if (!latest || latest->isRunning())
        return;
    stop(currentDate());
    save();
    updateTicker();
    // The stop may have deleted the entry that was latest.
    if (TimeEntry* entry = latestEntry(project)) {
        addRun(*entry, currentDate(), std::nullopt);
        save();
        updateTicker();
    }
}

void TimeKeeper::save()
{
    (void)saveBench(m_context, currentDate()); // the store health records a failure
    // The lists show what was saved now, before the context reports it.
    follow(m_context.objectsToAnnounce());
    // Raised even when saving failed, since the objects in memory have changed either way.
    setRevision(m_revision + 1);
}

void TimeKeeper::updateTicker()
{
    if (runningEntry()) {
        // A ticker already going is kept, so repeated calls don't reset the count towards the next
        // heartbeat.
        if (m_ticker)
            return;
        // m_now may be old, as no tick moved it while nothing ran.
        setNow(currentDate());
        m_ticksSinceHeartbeat = 0;
        m_ticker = m_setup.startTicker([this] { tick(); });
        return;
    }
    m_ticker.reset();
    m_defaults.remove(DefaultsKeys::timeHeartbeat);
}

void TimeKeeper::pauseForSleep(const QDateTime& date)
{
    TimeSession* running = runningSession();
    TimeEntry* entry = running ? running->entry() : nullptr;
    if (!entry)
        return;
    stop(date);
    save();
    updateTicker();
    // Set last, because stop() may have removed the entry along with a run that was too short, and
    // then there is nothing to remember.
    setPausedBySleep(entry->isDeleted() ? nullptr : entry);
}

void TimeKeeper::tick()
{
    setNow(currentDate());
    if (++m_ticksSinceHeartbeat >= ticksPerHeartbeat) {
        m_ticksSinceHeartbeat = 0;
        m_defaults.setDate(DefaultsKeys::timeHeartbeat, currentDate());
        m_defaults.sync(); // recovery after a crash reads it from the file
    }
}

void TimeKeeper::recoverFromHeartbeat()
{
    TimeSession* running = runningSession();
    if (!running)
        return;
    // For a run begun at 09:00 with a last heartbeat at 09:40, a launch at 11:00 ends it at 09:40.
    // Without a heartbeat the run ends where it began.
    const QDateTime heartbeat = m_defaults.dateValue(DefaultsKeys::timeHeartbeat).value_or(running->start());
    stop(std::max(running->start(), heartbeat));
    save();
}

#include "moc_time_keeper.cpp"
