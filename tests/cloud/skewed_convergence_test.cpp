#include "cloud_account.h"

#include "model/bench_fixture.h"

#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "platform/defaults.h"

#include <QSet>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// One computer of the run: a fresh store with the defaults and the samples,
// in a file so that it can be closed and opened again; a clock `skew`
// seconds off, which steps while the run goes on; and whether it has signed
// in yet. `seen` holds the writes whose effect it held when it last could
// tell: its own, and what its rounds that went through pulled.
struct SkewedComputer {
    QString path;
    std::unique_ptr<ModelContext> bench = openBench(path);
    Defaults defaults;
    CloudStore::Marks marks;
    QUuid device = QUuid::createUuid();
    qint64 skew = 0;
    bool signedIn = false;
    QSet<int> seen;

    SkewedComputer(const QString& file, qint64 offset) : path(file), defaults(file + u".ini"_s), skew(offset)
    {
        const auto categories = SeedData::categoriesByName(*bench);
        EXPECT_TRUE(categories);
        EXPECT_TRUE(SeedData::seedIfNeeded(*bench, defaults, categories.value_or(SeedData::CategoriesByName{}), now()));
        EXPECT_TRUE(saveBench(*bench, now()));
    }
    QDateTime now() const { return QDateTime::currentDateTimeUtc().addSecs(skew); }
    template <class T> QList<T*> all() const { return bench->fetch<T>().value_or(QList<T*>{}); }
};

// A user's write to one record: the value it left (a task's title, a
// project's detail, a category's name; none for a deletion), and the writes to that record its
// computer had seen when it was made, which it therefore comes after.
struct Write {
    int id;
    std::optional<QString> value;
    QSet<int> after;
};

// The neighbours of the cases the other runs hold: work on every kind of
// record, the samples among them, before a computer first signs in; clocks
// ten minutes behind and ahead, stepping back and forth during the run;
// deletions of records another computer just edited; restarts between a
// deletion and an edit elsewhere that may bring the record back. Fixed
// seeds, a few dozen rounds.
//
// The oracle: a write that no later write made after seeing it can have
// undone is one of the record's last writes, and the account holds the value
// of one of them (the deletion that saw an edit among them); every store
// holds what the account holds; time logged stays with its project.
class SkewedConvergence : public CloudAccount, public testing::WithParamInterface<unsigned> {
protected:
    using Key = std::pair<QString, QUuid>;

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    void write(SkewedComputer& computer, const Key& key, std::optional<QString> value)
    {
        const int id = ++m_writes;
        QSet<int> after;
        for (const Write& earlier : m_records.value(key))
            if (computer.seen.contains(earlier.id))
                after.insert(earlier.id);
        m_records[key].append(Write{id, std::move(value), std::move(after)});
        computer.seen.insert(id);
        ASSERT_TRUE(saveBench(*computer.bench, computer.now()));
    }

    // A round on the computer's clock; one that goes through has sent every
    // write it held and pulled every write the account held before it.
    void round(SkewedComputer& computer)
    {
        const auto result =
            syncRound(*computer.bench, computer.marks, computer.device, std::chrono::seconds(computer.skew));
        if (!result)
            return;
        computer.signedIn = true;
        computer.seen += m_inAccount;
        m_inAccount += computer.seen;
    }

    ProjectTask* someTask(const SkewedComputer& computer)
    {
        const QList<ProjectTask*> tasks = computer.all<ProjectTask>();
        return tasks.isEmpty() ? nullptr : tasks.at(below(int(tasks.size())));
    }
    Project* someProject(const SkewedComputer& computer)
    {
        const QList<Project*> projects = computer.all<Project>();
        return projects.isEmpty() ? nullptr : projects.at(below(int(projects.size())));
    }

    void addTask(SkewedComputer& computer)
    {
        Project* project = someProject(computer);
        if (!project)
            return;
        const QString title = u"Glaze %1"_s.arg(++m_made);
        auto* task = computer.bench->insert(ModelObject::make<ProjectTask>(
            title, QString(), TaskColumn::todo, Priority{}, NextKind{}, std::nullopt, computer.now(), 1.0));
        task->setProject(project);
        write(computer, {u"tasks"_s, task->id()}, title);
    }
    void editTask(SkewedComputer& computer, ProjectTask* task)
    {
        const QString title = u"Fired %1"_s.arg(++m_made);
        task->setTitle(title);
        write(computer, {u"tasks"_s, task->id()}, title);
    }
    void deleteTask(SkewedComputer& computer, ProjectTask* task)
    {
        const Key key{u"tasks"_s, task->id()};
        computer.bench->remove(task);
        write(computer, key, std::nullopt);
    }
    void editDetail(SkewedComputer& computer)
    {
        Project* project = someProject(computer);
        if (!project)
            return;
        const QString detail = u"Detail %1"_s.arg(++m_made);
        project->setDetail(detail);
        write(computer, {u"projects"_s, project->id()}, detail);
    }
    void renameCategory(SkewedComputer& computer)
    {
        const QList<Category*> categories = computer.all<Category>();
        if (categories.isEmpty())
            return;
        Category* category = categories.at(below(int(categories.size())));
        const QString name = u"Shelf %1"_s.arg(++m_made);
        category->setName(name);
        write(computer, {u"categories"_s, category->id()}, name);
    }
    void logTime(SkewedComputer& computer)
    {
        Project* project = someProject(computer);
        if (!project)
            return;
        const QString note = u"Logged %1"_s.arg(++m_made);
        computer.bench->insert(ModelObject::make<TimeEntry>(project, note, computer.now()));
        m_logged.insert(note, project->id());
        ASSERT_TRUE(saveBench(*computer.bench, computer.now()));
    }

    // A task one computer just edited and sent, deleted on another that
    // pulled the edit.
    void deleteWhatWasJustEdited(SkewedComputer& editor, SkewedComputer& deleter)
    {
        ProjectTask* task = someTask(editor);
        if (!task || !editor.signedIn || !deleter.signedIn || &editor == &deleter)
            return;
        const QUuid id = task->id();
        editTask(editor, task);
        round(editor);
        round(deleter);
        const QList<ProjectTask*> held = deleter.all<ProjectTask>();
        const auto there = std::ranges::find(held, id, &ProjectTask::id);
        if (there != held.end())
            deleteTask(deleter, *there);
        ++m_freshDeletions;
    }

    // A deletion, the app restarted, and an edit of the same task elsewhere
    // that has not heard of the deletion.
    void deleteRestartAndEditElsewhere(SkewedComputer& deleter, SkewedComputer& editor)
    {
        ProjectTask* task = someTask(deleter);
        if (!task || &editor == &deleter)
            return;
        const QUuid id = task->id();
        deleteTask(deleter, task);
        reopen(deleter);
        const QList<ProjectTask*> held = editor.all<ProjectTask>();
        if (const auto there = std::ranges::find(held, id, &ProjectTask::id); there != held.end())
            editTask(editor, *there);
    }

    void reopen(SkewedComputer& computer)
    {
        computer.bench.reset();
        computer.bench = openBench(computer.path);
        ASSERT_TRUE(computer.bench);
    }

    // The clock set back or forward, as NTP, a hand or a resumed machine does.
    void stepClock(SkewedComputer& computer)
    {
        static constexpr qint64 steps[] = {-600, -120, -5, 5, 120, 600};
        computer.skew += steps[below(int(std::size(steps)))];
        ++m_clockSteps;
    }

    std::mt19937 m_random{GetParam()};
    QSet<int> m_inAccount;
    QHash<Key, QList<Write>> m_records;
    QHash<QString, QUuid> m_logged;
    int m_writes = 0, m_made = 0, m_freshDeletions = 0, m_clockSteps = 0;
};

// The value the account holds for a record: a task's title, a project's
// detail, a category's name; none when it holds no such record.
std::optional<QString> valueIn(const CloudRows::Batch& account, const std::pair<QString, QUuid>& key)
{
    if (key.first == u"tasks"_s) {
        const auto row = std::ranges::find(account.tasks, key.second, &CloudRows::TaskRow::id);
        return row == account.tasks.end() ? std::nullopt : std::optional(row->title);
    }
    if (key.first == u"categories"_s) {
        const auto row = std::ranges::find(account.categories, key.second, &CloudRows::CategoryRow::id);
        return row == account.categories.end() ? std::nullopt : std::optional(row->name);
    }
    const auto row = std::ranges::find(account.projects, key.second, &CloudRows::ProjectRow::id);
    return row == account.projects.end() ? std::nullopt : std::optional(row->detail);
}

TEST_P(SkewedConvergence, EveryWriteNoLaterWriteUndidEndsInTheAccountAndOnEveryComputer)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SkewedComputer>> computers;
    for (const qint64 offset : {qint64(-600), qint64(0), qint64(600)})
        computers.push_back(std::make_unique<SkewedComputer>(dir.filePath(u"%1.store"_s.arg(offset)), offset));
    const auto any = [&]() -> SkewedComputer& { return *computers.at(std::size_t(below(int(computers.size())))); };

    for (int step = 0; step < 160; ++step) {
        SkewedComputer& computer = any();
        switch (below(14)) {
        case 0:
        case 1:
            addTask(computer);
            break;
        case 2:
        case 3:
            if (ProjectTask* task = someTask(computer))
                editTask(computer, task);
            break;
        case 4:
            if (ProjectTask* task = someTask(computer))
                deleteTask(computer, task);
            break;
        case 5:
            if (below(2) == 0)
                editDetail(computer);
            else
                renameCategory(computer);
            break;
        case 6:
            logTime(computer);
            break;
        case 7:
            deleteWhatWasJustEdited(computer, any());
            break;
        case 8:
            deleteRestartAndEditElsewhere(computer, any());
            break;
        case 9:
            reopen(computer);
            break;
        // A computer signs in late: the first rounds come after its first
        // writes, samples among them.
        case 10:
            stepClock(computer);
            break;
        case 11:
        case 12:
        case 13:
            if (computer.signedIn || step > 20)
                round(computer);
            break;
        }
        ASSERT_FALSE(HasFatalFailure()) << "at step " << step;
    }

    bool quiet = false;
    for (int pass = 0; pass < 12 && !quiet; ++pass) {
        quiet = true;
        for (const auto& computer : computers) {
            const auto result =
                syncRound(*computer->bench, computer->marks, computer->device, std::chrono::seconds(computer->skew));
            ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
            quiet = quiet && result->outcome == CloudStore::Outcome{};
        }
    }
    EXPECT_TRUE(quiet);

    const CloudRows::Batch account = comparable(accountRows());
    std::printf("seed %u: %d writes on %lld records, %d deletions of fresh edits, %d clock steps; %lld tasks\n",
                GetParam(), m_writes, qint64(m_records.size()), m_freshDeletions, m_clockSteps,
                qint64(account.tasks.size()));
    for (const auto& computer : computers)
        EXPECT_EQ(rowsText(comparable(CloudStore::allRows(*computer->bench))), rowsText(account));
    for (auto record = m_records.cbegin(); record != m_records.cend(); ++record) {
        QSet<int> undone;
        for (const Write& each : record.value())
            undone += each.after;
        QList<std::optional<QString>> last;
        for (const Write& each : record.value())
            if (!undone.contains(each.id))
                last.append(each.value);
        const std::optional<QString> held = valueIn(account, record.key());
        QStringList writes;
        for (const Write& each : record.value()) {
            QStringList after;
            for (const int earlier : each.after)
                after.append(QString::number(earlier));
            writes.append(
                u"%1: %2 after {%3}"_s.arg(each.id).arg(each.value.value_or(u"(deleted)"_s), after.join(u',')));
        }
        EXPECT_TRUE(last.contains(held)) << record.key().first.toStdString() << " "
                                         << record.key().second.toString().toStdString() << " holds "
                                         << held.value_or(u"(nothing)"_s).toStdString()
                                         << "; its writes: " << writes.join(u"; "_s).toStdString();
    }
    for (auto entry = m_logged.cbegin(); entry != m_logged.cend(); ++entry) {
        const auto row = std::ranges::find(account.timeEntries, entry.key(), &CloudRows::TimeEntryRow::note);
        ASSERT_NE(row, account.timeEntries.end()) << entry.key().toStdString();
        EXPECT_EQ(row->project_id, entry.value()) << entry.key().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SkewedConvergence, testing::Values(20261230u, 85u));

} // namespace
