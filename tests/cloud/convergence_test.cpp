#include "cloud_account.h"

#include "model/bench_fixture.h"

#include "cloud/pull.h"
#include "cloud/sync_round.h"
#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_deletion.h"
#include "model/time_entry.h"
#include "model/time_session.h"

#include <random>

using namespace Qt::StringLiterals;

namespace {

// One computer of the script: its bench in a file of its own, so that it can
// be closed and opened again, its marks as the app keeps them between rounds,
// and the deletions it may take back.
struct ConvergingComputer {
    QString path;
    std::unique_ptr<ModelContext> bench = openBench(path);
    CloudStore::Marks marks;
    QUuid device = QUuid::createUuid();
    QList<TaskDeletion::Snapshot> undoable;

    explicit ConvergingComputer(const QString& file) : path(file) {}
    QList<ProjectTask*> tasks() const { return bench->fetch<ProjectTask>().value_or(QList<ProjectTask*>{}); }
    QList<Project*> projects() const { return bench->fetch<Project>().value_or(QList<Project*>{}); }
};

class Convergence : public CloudAccount {
protected:
    QTemporaryDir dir;
    std::mt19937 random{20261218};

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    std::expected<CloudStore::Result, CloudStore::SyncError> round(ConvergingComputer& computer)
    {
        return syncRound(*computer.bench, computer.marks, computer.device);
    }

    // A round whose request to one table is cut: its read, or the request
    // after (the push's write when there is one, else the next round's read).
    // A body of the wrong shape answers only a read: to a write it would be a
    // server that says it stored what it did not.
    void cutRound(ConvergingComputer& computer)
    {
        static const QByteArray tables[] = {"categories", "projects", "tasks", "time_entries", "time_sessions",
                                            "tombstones"};
        static const AccountStandIn::Fault faults[] = {AccountStandIn::Fault::closeMidBody,
                                                       AccountStandIn::Fault::serverError,
                                                       AccountStandIn::Fault::wrongShape};
        const AccountStandIn::Fault fault = faults[below(std::size(faults))];
        standIn->inject("/rest/v1/" + tables[below(std::size(tables))], fault,
                        fault == AccountStandIn::Fault::wrongShape ? 0 : below(2));
        (void)round(computer);
    }

    Project* someProject(ConvergingComputer& computer)
    {
        const QList<Project*> projects = computer.projects();
        if (!projects.isEmpty() && below(4) != 0)
            return projects.at(below(projects.size()));
        return computer.bench->insert(ModelObject::make<Project>(u"Kiln %1"_s.arg(below(1000)), nullptr, Stage{},
                                                                 QString(), QDateTime::currentDateTimeUtc(),
                                                                 std::nullopt, QString()));
    }

    void addTask(ConvergingComputer& computer)
    {
        Project* project = someProject(computer);
        auto* task = computer.bench->insert(ModelObject::make<ProjectTask>(
            u"Glaze %1"_s.arg(below(1000)), QString(), TaskColumn::todo, Priority{}, NextKind{}, std::nullopt,
            QDateTime::currentDateTimeUtc(), double(below(100))));
        task->setProject(project);
        ASSERT_TRUE(saveBench(*computer.bench));
    }

    void editTask(ConvergingComputer& computer)
    {
        const QList<ProjectTask*> tasks = computer.tasks();
        if (tasks.isEmpty())
            return;
        tasks.at(below(tasks.size()))->setTitle(u"Edited %1"_s.arg(below(1000)));
        ASSERT_TRUE(saveBench(*computer.bench));
    }

    void deleteTask(ConvergingComputer& computer)
    {
        const QList<ProjectTask*> tasks = computer.tasks();
        if (tasks.isEmpty())
            return;
        ProjectTask* task = tasks.at(below(tasks.size()));
        computer.undoable.append(TaskDeletion::Snapshot(*task));
        TaskDeletion::remove(*task, *computer.bench, nullptr);
    }

    void restoreTask(ConvergingComputer& computer)
    {
        if (!computer.undoable.isEmpty())
            (void)TaskDeletion::restore(computer.undoable.takeLast(), *computer.bench);
    }

    // A clock started and stopped on one of the projects.
    void runClock(ConvergingComputer& computer)
    {
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60 * (1 + below(60)));
        auto* entry = computer.bench->insert(ModelObject::make<TimeEntry>(someProject(computer), u"work"_s, start));
        computer.bench->insert(ModelObject::make<TimeSession>(start, start.addSecs(60)))->setEntry(entry);
        ASSERT_TRUE(saveBench(*computer.bench));
    }

    // The app closed and opened again: what is not saved is gone.
    void reopen(ConvergingComputer& computer)
    {
        computer.bench.reset();
        computer.bench = openBench(computer.path);
        ASSERT_TRUE(computer.bench);
    }
};

TEST_F(Convergence, TwoBenchesAndTheAccountEndAlikeAfterCutRounds)
{
    ConvergingComputer here(dir.filePath(u"here.store"_s));
    ConvergingComputer there(dir.filePath(u"there.store"_s));
    ASSERT_TRUE(here.bench && there.bench);
    int cut = 0;
    for (int step = 0; step < 120; ++step) {
        ConvergingComputer& computer = below(2) == 0 ? here : there;
        switch (below(9)) {
        case 0: case 1: addTask(computer); break;
        case 2: editTask(computer); break;
        case 3: deleteTask(computer); break;
        case 4: restoreTask(computer); break;
        case 5: runClock(computer); break;
        case 6: reopen(computer); break;
        case 7: (void)round(computer); break;
        case 8: cutRound(computer); ++cut; break;
        }
        ASSERT_FALSE(HasFatalFailure()) << "at step " << step;
    }

    // Rounds on both until neither moves anything; a cut left waiting for a
    // request that never came may still fail one of the first.
    bool quiet = false;
    for (int pass = 0; pass < 12 && !quiet; ++pass) {
        const auto fromHere = round(here);
        const auto fromThere = round(there);
        quiet = fromHere && fromThere && fromHere->outcome == CloudStore::Outcome{}
                && fromThere->outcome == CloudStore::Outcome{};
    }
    EXPECT_TRUE(quiet);

    const CloudRows::Batch hereRows = comparable(CloudStore::allRows(*here.bench));
    const CloudRows::Batch thereRows = comparable(CloudStore::allRows(*there.bench));
    const CloudRows::Batch account = comparable(accountRows());
    std::printf("converged after %d cut rounds: %lld projects, %lld tasks, %lld planned days, %lld time entries, "
                "%lld sessions\n",
                cut, qint64(account.projects.size()), qint64(account.tasks.size()),
                qint64(account.plannedDays.size()), qint64(account.timeEntries.size()),
                qint64(account.timeSessions.size()));
    EXPECT_FALSE(account.tasks.isEmpty());
    EXPECT_EQ(rowsText(hereRows), rowsText(thereRows));
    EXPECT_EQ(rowsText(hereRows), rowsText(account));
}

} // namespace
