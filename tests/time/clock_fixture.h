#pragma once

#include "model/bench_fixture.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/calendar.h"
#include "platform/defaults.h"
#include "support/local_time.h"
#include "time/time_keeper.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <optional>

// A clock over a bench store in a real SQLite file and defaults in a real INI
// file, both in a temporary folder, with the time and the calendar pinned: the
// clock reads `clock` as the present moment and works in Berlin's time zone with
// weeks that begin on Monday. Its ticker ticks only when the test calls tick().
class ClockTest : public testing::Test {
protected:
    struct Run {
        QDateTime start;
        std::optional<QDateTime> end;
    };

    QTemporaryDir folder;
    QString storePath = folder.filePath(QStringLiteral("default.store"));
    QString settingsPath = folder.filePath(QStringLiteral("settings.ini"));
    int launches = 1;
    std::unique_ptr<Defaults> defaults = std::make_unique<Defaults>(settingsPath);
    QDateTime clock = localTime(zones::berlin, 2026, 3, 5, 11, 0).toUTC();
    Calendar calendar{QString::fromLatin1(zones::berlin), QStringLiteral("en_US"), 2};
    std::unique_ptr<ModelContext> context = openBench(storePath);
    // The clock's ticker while it has one, and what a tick of it calls.
    QPointer<QObject> ticker;
    std::function<void()> onTick;
    std::unique_ptr<TimeKeeper> keeper = makeKeeper();

    std::unique_ptr<TimeKeeper> makeKeeper(SleepWatch* sleepWatch = nullptr)
    {
        return std::make_unique<TimeKeeper>(*context, *defaults,
                                            TimeKeeper::Setup{
                                                .currentDate = [this] { return clock; },
                                                .currentCalendar = [this] { return calendar; },
                                                .sleepWatch = sleepWatch,
                                                .startTicker =
                                                    [this](std::function<void()> tick) {
                                                        auto started = std::make_unique<QObject>();
                                                        ticker = started.get();
                                                        onTick = std::move(tick);
                                                        return started;
                                                    },
                                            });
    }

    // One tick of the clock's ticker; nothing while the clock has none.
    void tick()
    {
        if (ticker)
            onTick();
    }

    // The application dies without quitting and starts again. Only what was on
    // disk survives: the store keeps what was saved, and the settings are read
    // from a copy of their file taken at the crash, so a value the dead process
    // held only in memory is gone (its settings object still writes them out
    // when dropped here, but to the old file, which nothing reads again).
    void crashAndRelaunch()
    {
        const QString survivingSettings = folder.filePath(QStringLiteral("settings-%1.ini").arg(++launches));
        if (QFile::exists(settingsPath)) {
            ASSERT_TRUE(QFile::copy(settingsPath, survivingSettings));
        }
        keeper.reset();
        context.reset();
        defaults.reset();
        settingsPath = survivingSettings;
        defaults = std::make_unique<Defaults>(settingsPath);
        context = openBench(storePath);
        keeper = makeKeeper();
    }

    void advance(double seconds) { clock = clock.addMSecs(qint64(seconds * 1000)); }

    Project* addProject(const QString& name, Stage stage = Stage::building)
    {
        return context->insert(
            ModelObject::make<Project>(name, nullptr, stage, QString(), clock, std::nullopt, QString()));
    }

    ProjectTask* addTask(Project* project, const QString& title = QStringLiteral("task"))
    {
        auto task = ModelObject::make<ProjectTask>(title, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt,
                                                   std::nullopt, clock, 1.0);
        task->setProject(project);
        return context->insert(task);
    }

    // An entry written straight into the store, as the log or a sync would.
    TimeEntry* addEntry(Project* project, const QList<Run>& runs, const QString& note = QString())
    {
        TimeEntry* entry = context->insert(ModelObject::make<TimeEntry>(project, note, clock));
        for (const Run& run : runs) {
            auto session = ModelObject::make<TimeSession>(run.start, run.end);
            session->setEntry(entry);
            context->insert(session);
        }
        keeper->save();
        return entry;
    }

    QList<TimeEntry*> storedEntries() const { return context->fetch<TimeEntry>().value_or(QList<TimeEntry*>{}); }
    QList<TimeSession*> storedSessions() const { return context->fetch<TimeSession>().value_or(QList<TimeSession*>{}); }

    // Local wall-clock time in Berlin, as UTC.
    static QDateTime berlin(int year, int month, int day, int hour = 0, int minute = 0)
    {
        return localTime(zones::berlin, year, month, day, hour, minute).toUTC();
    }
};
