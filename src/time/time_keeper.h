#pragma once

#include "platform/calendar.h"
#include "time/date_interval.h"
#include "time/sleep_watch.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Defaults;
class ModelContext;
class ModelObject;
class Project;
class ProjectTask;
class TimeEntry;
class TimeSession;

// The bench's one clock. It records time against projects and their tasks as
// time entries made of runs (sessions), and it is the only code that opens and
// closes runs. While a run is open a one-second ticker advances `now` and every
// 30 ticks writes a heartbeat through to the settings file, so a run left open
// by a crash is closed at the last heartbeat on the next launch. Sleep and
// quitting close the running run. All entries and sessions are fetched once and
// then follow the objects that change, so views that redraw every second do
// not read the store every second, and a change does not read it all again.
//
// Several computers may share the bench, each with its clock running. An entry
// carries the device that opened its latest run (platform/device_id.h), and
// this clock sees as running, stops and recovers only this computer's runs:
// those of entries with its tag or with none (made before computers were told
// apart).
//
// A run of 5 seconds or less does not survive being stopped, and neither does an
// entry that a stop leaves without runs.
//
// Code that changes time records through `context()` finishes with save() and
// then updateTicker(), so the store health, the revision and the ticker follow.
// Everything here runs on the interface thread.
class TimeKeeper : public QObject {
    Q_OBJECT

public:
    // A work day runs from this hour to the same hour of the next day, counted in
    // elapsed seconds from the calendar's midnight.
    static constexpr int dayStartHour = 5;
    // Stopping a run that lasted this long or less deletes it.
    static constexpr double shortestRunSeconds = 5;
    static constexpr int ticksPerHeartbeat = 30;

    // The sleep notices the clock follows, for others that follow them too.
    SleepWatch* sleepWatch() const { return m_setup.sleepWatch; }

    // Calls `onTick` about once a second for as long as the returned object lives.
    using TickerStart = std::function<std::unique_ptr<QObject>(std::function<void()> onTick)>;

    // What the clock takes from the system. The defaults are the real clock, the
    // user's calendar and a one-second timer with no system notices observed;
    // tests pin the time and the calendar, tick by hand and drive sleep through
    // their own SleepWatch.
    struct Setup {
        std::function<QDateTime()> currentDate = [] { return QDateTime::currentDateTimeUtc(); };
        std::function<Calendar()> currentCalendar = [] { return Calendar::current(); };
        // Its will-sleep notice pauses the clock (pauseForSleep at that moment).
        QPointer<SleepWatch> sleepWatch;
        // The application's quit closes the running run (stopAndSave).
        bool stopsOnQuit = false;
        TickerStart startTicker = &TimeKeeper::secondTimer;
    };

    // A copy of one entry and its runs, kept in memory to rebuild the entry after
    // a change or a deletion (the agent API's undo).
    struct EntrySnapshot {
        struct Run {
            QDateTime start;
            std::optional<QDateTime> end; // none while the run was open
            friend bool operator==(const Run&, const Run&) = default;
        };
        QUuid id;
        std::optional<QUuid> projectID;
        QString projectName;
        QString note;
        std::optional<QUuid> taskID;
        QDateTime createdAt;
        QList<Run> runs; // live runs, earliest start first
        friend bool operator==(const EntrySnapshot&, const EntrySnapshot&) = default;
    };

    // Closes a run of this computer found open (a crash) at its last heartbeat,
    // then removes a stale heartbeat. Makes this computer's device id when the
    // settings have none.
    TimeKeeper(ModelContext& context, Defaults& defaults, Setup setup);
    TimeKeeper(ModelContext& context, Defaults& defaults);
    // The application's clock: real time, the user's calendar, sleep notices from
    // logind and a stop when the application quits.
    static std::unique_ptr<TimeKeeper> forApplication(ModelContext& context, Defaults& defaults);
    ~TimeKeeper() override;

    // -- State --------------------------------------------------------------

    // The clock's time: set on every tick and when the ticker starts.
    QDateTime now() const { return m_now; }
    void setNow(const QDateTime& now);
    // Grows after every save of the context; keys the cached lists.
    int revision() const { return m_revision; }
    ModelContext& context() const { return m_context; }
    // The entry whose run was closed when the computer went to sleep.
    TimeEntry* pausedBySleep() const { return m_pausedBySleep; }
    bool isTicking() const { return m_ticker != nullptr; }
    // The present moment and the user's calendar as this clock sees them; code
    // that works with the clock uses these so that everything agrees.
    QDateTime currentDate() const { return m_setup.currentDate(); }
    Calendar currentCalendar() const { return m_setup.currentCalendar(); }

    // -- Reads ----------------------------------------------------------------

    // Every session and every entry in the store, in the store's order; deleted
    // ones left out, inserted ones seen after the next save.
    QList<TimeSession*> allSessions();
    QList<TimeEntry*> allEntries();
    // The first open session of allSessions() that is this computer's; an open
    // run of another computer's clock is not.
    TimeSession* runningSession();
    // Whether the running entry is on this task (the project is not compared).
    bool isRunningOn(const ProjectTask& task);
    // The project's entry with the latest start.
    TimeEntry* latestEntry(const Project& project);
    // The running entry, else the entry with the latest start of all.
    TimeEntry* currentEntry();
    // Seconds of the running entry at `now`; 0 when nothing runs.
    double runningSeconds();

    // -- Clock operations ---------------------------------------------------

    // Starts a new entry on the work, closing the running run first; nothing
    // more when the clock already runs on that project and task.
    void start(Project& project, ProjectTask* task = nullptr);
    // Closes the running run at the date (never before its start), deleting a
    // short run and an entry left without runs. Does not save.
    void stop(const QDateTime& date);
    // The stop every caller uses, quitting included: clears pausedBySleep,
    // stops now, saves and brings the ticker in line.
    void stopAndSave();
    // Reopens the entry's last run, so the time since it stopped counts. False
    // when another entry runs, the entry is deleted, has no runs or already runs.
    bool resume(TimeEntry& entry);
    // Stops when the project runs (whatever its task), else starts it without a task.
    void toggle(Project& project);
    // Adds a new run to the project's latest entry.
    void continueLatest(Project& project);
    // Stamps, saves, reports to the store health and bumps the revision.
    void save();
    // Ticks while a run with an entry is open; otherwise stops the ticker and
    // removes the heartbeat.
    void updateTicker();
    // Stops at the date and remembers the entry in pausedBySleep.
    void pauseForSleep(const QDateTime& date);

    // -- Queries and corrections -------------------------------------------

    // Entries whose start lies in the interval, latest start first.
    QList<TimeEntry*> entries(const DateInterval& interval);
    // The projects among these that own a live entry, in the order given.
    QList<Project*> projectsWithEntries(const QList<Project*>& projects);
    // The projects the clock offers, in clock order: the running one, then by
    // latest start, then by name; projects that are done or deleted left out.
    QList<Project*> clockProjects(const QList<Project*>& projects);
    EntrySnapshot snapshot(const TimeEntry& entry) const;
    // Rebuilds the entry (a new one when it is gone) from the snapshot and saves.
    TimeEntry* restore(const EntrySnapshot& snapshot);
    // Rewrites the entry's runs as one closed run of the duration from start,
    // plus an open run from now when running, and saves.
    enum class Running { no, yes };
    void update(TimeEntry& entry, const QDateTime& start, double duration, Running running);

    // -- Work days, totals and combining -------------------------------------

    // Seconds logged by entries that started inside the interval, for one
    // project or (none) for all; open runs count up to `now`.
    double total(const DateInterval& interval, const Project* project = nullptr);
    double todayTotal(const Project* project = nullptr);
    // Why the entries cannot be merged, or nothing when they can.
    std::optional<QString> canCombine(const QList<TimeEntry*>& entries);
    // Merges the entries into the earliest one, which keeps the given note (or
    // the first distinct note) and gets the others' runs; saves. Nothing when
    // canCombine refuses.
    TimeEntry* combine(const QList<TimeEntry*>& entries, const std::optional<QString>& note = std::nullopt);

    // -- Functions of time alone ---------------------------------------------

    // "1:05": whole hours and minutes, the fraction dropped.
    static QString formatHoursMinutes(double seconds);
    // "01:05:09", rounded to the second.
    static QString formatClock(double seconds);
    // A total typed as HH:MM:SS, MM:SS or minutes; nothing when it is not one.
    static std::optional<double> parseDuration(const QString& text);
    static QDateTime workDayStart(const QDateTime& date, const Calendar& calendar);
    // "Today", "Yesterday" or "Mon, Jan 5", by work days.
    static QString dayLabel(const QDateTime& date, const QDateTime& reference, const Calendar& calendar);
    // The work period of the unit (days, weeks, months) that contains the date.
    static std::optional<DateInterval> workDay(Calendar::Unit unit, const QDateTime& date, const Calendar& calendar);
    // As workDay, falling back to the work day, then to the 24 hours from the date.
    static DateInterval workPeriod(const QDateTime& date, Calendar::Unit unit, const Calendar& calendar);
    static DateInterval workWeek(const QDateTime& date, const Calendar& calendar);
    static DateInterval workMonth(const QDateTime& date, const Calendar& calendar);
    // The entries' notes in start order, empty ones skipped, each text once.
    static QStringList distinctNotes(const QList<TimeEntry*>& entries);

Q_SIGNALS:
    void nowChanged();
    void revisionChanged();
    void pausedBySleepChanged();

private:
    // Every live object of the type in store order (by row number), read once
    // and then kept in step with the objects the context reports touched.
    template <class T> using Cache = std::optional<QList<T*>>;
    template <class T> QList<T*> cached(Cache<T>& cache);
    void follow(const QSet<ModelObject*>& touched);

    static std::unique_ptr<QObject> secondTimer(std::function<void()> onTick);

    // The ticker's body: advances `now`, writes the heartbeat every 30th call.
    void tick();
    void recoverFromHeartbeat();
    bool isThisComputers(const TimeSession& session) const;
    void setRevision(int revision);
    void setPausedBySleep(TimeEntry* entry);
    // The running session's entry, when a session runs and has one.
    TimeEntry* runningEntry();
    // An open run (no end) tags the entry with this computer.
    TimeSession* addRun(TimeEntry& entry, const QDateTime& start, std::optional<QDateTime> end);

    ModelContext& m_context;
    Defaults& m_defaults;
    Setup m_setup;
    QUuid m_deviceID;
    QDateTime m_now;
    int m_revision = 0;
    std::unique_ptr<QObject> m_ticker;
    int m_ticksSinceHeartbeat = 0;
    TimeEntry* m_pausedBySleep = nullptr;
    Cache<TimeEntry> m_cachedEntries;
    Cache<TimeSession> m_cachedSessions;
};
