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

#include <QTemporaryDir>

#include <optional>

// A clock over a bench store in a real SQLite file and defaults in a real INI
// file, both in a temporary folder, with the time and the calendar pinned: the
// clock reads `clock` as the present moment and works in Berlin's time zone with
// weeks that begin on Monday.
class ClockTest : public testing::Test {
protected:
    struct Run {
        QDateTime start;
        std::optional<QDateTime> end;
    };

    QTemporaryDir folder;
    QString storePath = folder.filePath(QStringLiteral("default.store"));
    Defaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    QDateTime clock = localTime(zones::berlin, 2026, 3, 5, 11, 0).toUTC();
    Calendar calendar{QString::fromLatin1(zones::berlin), QStringLiteral("en_US"), 2};
    std::unique_ptr<ModelContext> context = openBench(storePath);
    std::unique_ptr<TimeKeeper> keeper = makeKeeper();

    std::unique_ptr<TimeKeeper> makeKeeper(SleepWatch* sleepWatch = nullptr)
    {
        return std::make_unique<TimeKeeper>(*context, defaults,
                                            TimeKeeper::Setup{
                                                .currentDate = [this] { return clock; },
                                                .currentCalendar = [this] { return calendar; },
                                                .sleepWatch = sleepWatch,
                                            });
    }

    // The application ends without quitting cleanly and starts again on the same
    // store file and defaults.
    void crashAndRelaunch()
    {
        keeper.reset();
        context.reset();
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
        auto task = ModelObject::make<ProjectTask>(title, QString(), TaskColumn::todo, Priority::medium,
                                                   NextKind::doIt, std::nullopt, clock, 1.0);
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
    QList<TimeSession*> storedSessions() const
    {
        return context->fetch<TimeSession>().value_or(QList<TimeSession*>{});
    }

    // Local wall-clock time in Berlin, as UTC.
    static QDateTime berlin(int year, int month, int day, int hour = 0, int minute = 0)
    {
        return localTime(zones::berlin, year, month, day, hour, minute).toUTC();
    }
};
