// Two real apps, each with a store and a home of its own, signed in to one
// account through the stand-in. Writes reach them as coding agents send them,
// through each app's agent API, while the network goes and comes back and the
// apps are killed outright and started again. In the end both stores and the
// account hold the same rows, and every write an app answered is there.

#include "app/agent_api_call.h"
#include "app/sync_marks.h"
#include "app/tavrin_process.h"
#include "cloud/cloud_account.h"
#include "model/bench_fixture.h"

#include "account/supabase_auth.h"
#include "cloud/whole_bench.h"
#include "forge/token_store.h"
#include "platform/defaults_keys.h"
#include "support/waiting_tokens.h"

#include <QJsonArray>
#include <QSettings>

#include <csignal>
#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// A task as an app's agent API lists it.
struct ListedTask {
    QUuid id;
    QString title;
    QByteArray project;
};

// One computer of the script: the real app in a home of its own.
struct AppComputer {
    const char* name;
    ScopedHome home;
    std::unique_ptr<QProcess> app;
    std::optional<AgentEndpoint> endpoint;
    QDateTime startedAt;
    // The task its latest answered write deleted, as it was: its agent's undo
    // brings that back.
    std::optional<ListedTask> undoable;
    // The clock it runs, as an index into the script's clocks.
    std::optional<qsizetype> running;

    explicit AppComputer(const char* computerName) : name(computerName) {}
};

// What the apps answered for, to be found in the account at the end.
struct Acknowledged {
    // Each task's title after its last answered write, none once deleted.
    QHash<QUuid, std::optional<QString>> tasks;
    QStringList projects;
    // The notes of the time logged after the fact.
    QStringList logged;
    struct Clock {
        QUuid project;
        QDateTime startedAt;
        // What became of a clock whose app was killed as it ran is the
        // heartbeat's to say.
        enum class State { running, stopped, killed } state = State::running;
    };
    QList<Clock> clocks;
};

struct ScriptCounts {
    int edits = 0, deletes = 0, restores = 0, clocks = 0, logs = 0, kills = 0, cuts = 0, rings = 0;
};

class AppsConverge : public CloudAccount {
protected:
    void SetUp() override
    {
        CloudAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFileInfo(QStringLiteral(TAVRIN_EXECUTABLE)).isExecutable()) << "the tavrin executable is not built";
        // The apps keep their session where a user's app does; both find the
        // token the account handed out, as after a sign-in on each.
        ASSERT_TRUE(WaitingTokens::save(appTokens(), QString::fromLatin1(standIn->refreshToken(userID)),
                                        SupabaseAuth::refreshTokenItem.toString()));
        for (AppComputer* computer : {&m_here, &m_there}) {
            ASSERT_NO_FATAL_FAILURE(AppHome::prepare(computer->home));
            QSettings settings(AppHome::settingsPath(computer->home), QSettings::IniFormat);
            settings.setValue(DefaultsKeys::didSeedStore.toString(), true);
            settings.setValue(DefaultsKeys::supabaseURL.toString(), standIn->baseAddress().toString());
            settings.setValue(DefaultsKeys::supabaseAnonKey.toString(), QString::fromLatin1(standIn->anonKey()));
            settings.setValue(DefaultsKeys::tavrinSiteURL.toString(), standIn->baseAddress().toString());
            settings.setValue(DefaultsKeys::syncEmail.toString(), QString::fromLatin1(email));
        }
    }

    void TearDown() override
    {
        for (AppComputer* computer : {&m_here, &m_there}) {
            if (computer->app) {
                computer->app->kill();
                computer->app->waitForFinished(10'000);
            }
            if (HasFailure())
                std::fprintf(stderr, "--- the log of %s ---\n%s\n", computer->name,
                             contents(computer->home.path(u"app.log"_s)).right(6000).constData());
        }
        WaitingTokens::removeAccount(appTokens(), SupabaseAuth::refreshTokenItem.toString());
        CloudAccount::TearDown();
    }

    static TokenStore appTokens() { return TokenStore(Keychain(u"com.brindlecove.Tavrin"_s)); }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    // Starts the computer's app and waits for its agent API; the app signs
    // in from the keychain and syncs as it starts.
    void start(AppComputer& computer)
    {
        const std::optional<AgentEndpoint> left = AgentEndpoint::load(AppHome::endpointPath(computer.home));
        computer.app = std::make_unique<QProcess>();
        QProcessEnvironment env = AppHome::environment(computer.home, AppHome::Host::user);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        computer.app->setProcessEnvironment(env);
        computer.app->setStandardOutputFile(computer.home.path(u"app.log"_s), QIODevice::Append);
        computer.app->setStandardErrorFile(computer.home.path(u"app.log"_s), QIODevice::Append);
        computer.startedAt = QDateTime::currentDateTimeUtc();
        computer.app->start(QStringLiteral(TAVRIN_EXECUTABLE), {});
        // A killed run leaves its endpoint file behind; the new run's token is
        // its own.
        ASSERT_TRUE(waitUntil([&] {
            computer.endpoint = AgentEndpoint::load(AppHome::endpointPath(computer.home));
            return (computer.endpoint && computer.endpoint != left) || computer.app->state() == QProcess::NotRunning;
        }, std::chrono::seconds(60)));
        ASSERT_EQ(computer.app->state(), QProcess::Running) << computer.name << " ended as it started";
        computer.undoable.reset();
        if (computer.running)
            m_acknowledged.clocks[*computer.running].state = Acknowledged::Clock::State::killed;
        computer.running.reset();
    }

    void kill(AppComputer& computer)
    {
        ::kill(pid_t(computer.app->processId()), SIGKILL);
        ASSERT_TRUE(computer.app->waitForFinished(10'000));
    }

    static bool syncedSince(const AppComputer& computer, const QDateTime& moment)
    {
        return ::syncedSince(AppHome::settingsPath(computer.home), moment);
    }

    // Both apps run a round.
    void ring()
    {
        ASSERT_TRUE(standIn->ringChangeFeed(userID));
        m_rungAt = QDateTime::currentDateTimeUtc();
    }

    std::optional<AgentReply> call(const AppComputer& computer, const QByteArray& method, const QByteArray& path,
                                   const QJsonObject& body = {})
    {
        return agentCall(*computer.endpoint, method, path, body.isEmpty() ? QByteArray() : compactJson(body));
    }
    static bool answered(const std::optional<AgentReply>& reply, int status = 200)
    {
        return reply && reply->status == status;
    }

    // One of the projects the computer holds now, made when it holds none.
    std::optional<QUuid> someProject(AppComputer& computer)
    {
        const auto listed = call(computer, "GET", "/v1/projects");
        const QJsonArray projects = listed ? QJsonDocument::fromJson(listed->body).array() : QJsonArray();
        if (!projects.isEmpty() && below(6) != 0)
            return QUuid::fromString(projects.at(below(int(projects.size()))).toObject().value(u"id"_s).toString());
        const QString name = u"Kiln %1"_s.arg(++m_made);
        const auto made = call(computer, "POST", "/v1/projects", {{u"name"_s, name}});
        if (!answered(made, 201))
            return std::nullopt;
        noteWrite(computer);
        m_acknowledged.projects.append(name);
        return QUuid::fromString(made->object().value(u"id"_s).toString());
    }

    // The tasks of one project as the computer holds them now.
    QList<ListedTask> tasksOf(AppComputer& computer, const QByteArray& project)
    {
        const auto tasks = call(computer, "GET", "/v1/projects/" + project + "/tasks");
        QList<ListedTask> listed;
        for (const QJsonValue& task : tasks ? QJsonDocument::fromJson(tasks->body).array() : QJsonArray())
            listed.append({QUuid::fromString(task[u"id"_s].toString()), task[u"title"_s].toString(), project});
        return listed;
    }

    // One of the tasks the computer holds now.
    std::optional<ListedTask> someTask(AppComputer& computer)
    {
        const auto listed = call(computer, "GET", "/v1/projects");
        const QJsonArray projects = listed ? QJsonDocument::fromJson(listed->body).array() : QJsonArray();
        if (projects.isEmpty())
            return std::nullopt;
        const QList<ListedTask> tasks =
            tasksOf(computer, projects.at(below(int(projects.size()))).toObject().value(u"id"_s).toString().toUtf8());
        if (tasks.isEmpty())
            return std::nullopt;
        return tasks.at(below(int(tasks.size())));
    }

    // Any answered write is the latest change of the computer's agent, so
    // its undo no longer brings a deleted task back.
    static void noteWrite(AppComputer& computer) { computer.undoable.reset(); }

    void addTask(AppComputer& computer)
    {
        const std::optional<QUuid> project = someProject(computer);
        if (!project)
            return;
        const QString title = u"Glaze %1"_s.arg(++m_made);
        const auto made = call(computer, "POST", "/v1/tasks",
                               {{u"project"_s, project->toString(QUuid::WithoutBraces)}, {u"title"_s, title}});
        if (!answered(made, 201))
            return;
        noteWrite(computer);
        m_acknowledged.tasks.insert(QUuid::fromString(made->object().value(u"id"_s).toString()), title);
        ++m_counts.edits;
    }

    void editTask(AppComputer& computer)
    {
        const auto task = someTask(computer);
        if (!task)
            return;
        const QString title = u"Fired %1"_s.arg(++m_made);
        if (!answered(call(computer, "POST", "/v1/tasks/update",
                           {{u"task"_s, task->id.toString(QUuid::WithoutBraces)}, {u"title"_s, title}})))
            return;
        noteWrite(computer);
        m_acknowledged.tasks.insert(task->id, title);
        ++m_counts.edits;
    }

    void deleteTask(AppComputer& computer)
    {
        const auto task = someTask(computer);
        if (!task || !answered(call(computer, "POST", "/v1/tasks/delete",
                                    {{u"task"_s, task->id.toString(QUuid::WithoutBraces)}})))
            return;
        m_acknowledged.tasks.insert(task->id, std::nullopt);
        computer.undoable = task;
        ++m_counts.deletes;
    }

    // On a computer whose agent's latest write deleted a task.
    void restoreTask()
    {
        AppComputer& computer = m_here.undoable && (!m_there.undoable || below(2) == 0) ? m_here : m_there;
        if (!computer.undoable || !answered(call(computer, "POST", "/v1/undo")))
            return;
        // It comes back under its own id while its deletion has not left the
        // computer yet, else under a new one; the script's titles are unique.
        const ListedTask gone = *computer.undoable;
        const QList<ListedTask> tasks = tasksOf(computer, gone.project);
        const auto back = std::ranges::find(tasks, gone.title, &ListedTask::title);
        ASSERT_NE(back, tasks.end()) << "the undo answered, but " << gone.title.toStdString() << " is not back";
        m_acknowledged.tasks.insert(back->id, gone.title);
        noteWrite(computer);
        ++m_counts.restores;
    }

    void startClock(AppComputer& computer)
    {
        const std::optional<QUuid> project = someProject(computer);
        if (!project)
            return;
        const auto started =
            call(computer, "POST", "/v1/timer/start", {{u"project"_s, project->toString(QUuid::WithoutBraces)}});
        if (!answered(started))
            return;
        noteWrite(computer);
        // Whatever ran there stopped first.
        if (computer.running)
            m_acknowledged.clocks[*computer.running].state = Acknowledged::Clock::State::stopped;
        m_acknowledged.clocks.append(
            {*project, QDateTime::fromString(started->object().value(u"startedAt"_s).toString(), Qt::ISODate)});
        computer.running = m_acknowledged.clocks.size() - 1;
        ++m_counts.clocks;
    }

    void stopClock(AppComputer& computer)
    {
        if (!computer.running || !answered(call(computer, "POST", "/v1/timer/stop")))
            return;
        noteWrite(computer);
        m_acknowledged.clocks[*computer.running].state = Acknowledged::Clock::State::stopped;
        computer.running.reset();
    }

    void logTime(AppComputer& computer)
    {
        const std::optional<QUuid> project = someProject(computer);
        if (!project)
            return;
        const QString note = u"Logged %1"_s.arg(++m_made);
        if (!answered(call(computer, "POST", "/v1/time",
                           {{u"project"_s, project->toString(QUuid::WithoutBraces)}, {u"minutes"_s, 1 + below(90)},
                            {u"note"_s, note}})))
            return;
        noteWrite(computer);
        m_acknowledged.logged.append(note);
        ++m_counts.logs;
    }

    // Waits until a round of the computer pushed after `moment`, ringing
    // again while it has not.
    bool awaitRounds(const AppComputer& computer, const QDateTime& moment)
    {
        return waitUntil([&] {
            if (syncedSince(computer, moment))
                return true;
            ringAgain();
            return false;
        }, std::chrono::seconds(90));
    }

    // Rings while an app waits for news: once a second, as a ring that comes
    // right after a round is taken as that round's own news.
    void ringAgain()
    {
        if (!m_rungAt.isValid() || m_rungAt.msecsTo(QDateTime::currentDateTimeUtc()) > 1000)
            ring();
    }

    // Both apps' rounds after now, while the network is there.
    void settle()
    {
        if (m_cut)
            return;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(awaitRounds(m_here, now) && awaitRounds(m_there, now)) << "the apps stopped syncing";
    }

    // Killed outright and started again, but only while both apps have
    // renewed their sessions since they started: the two share the
    // keychain's one refresh token, which the account honours once.
    void killAndRestart(AppComputer& computer)
    {
        if (!m_cut) {
            ASSERT_TRUE(awaitRounds(m_here, m_here.startedAt) && awaitRounds(m_there, m_there.startedAt))
                << "an app never synced after it started";
        }
        if (!syncedSince(m_here, m_here.startedAt) || !syncedSince(m_there, m_there.startedAt))
            return;
        ASSERT_NO_FATAL_FAILURE(kill(computer));
        ++m_counts.kills;
        ASSERT_NO_FATAL_FAILURE(start(computer));
    }

    void cutOrMend()
    {
        if (m_cut) {
            ASSERT_TRUE(standIn->reconnect());
        } else {
            standIn->cutOff();
            ++m_counts.cuts;
        }
        m_cut = !m_cut;
    }

    // The rows of the computer's store now. The app keeps its store open and
    // writing, so it is read from a copy made by SQLite's own backup.
    CloudRows::Batch storeRows(const AppComputer& computer)
    {
        const QString copy = m_copies.filePath(u"%1-%2.store"_s.arg(QLatin1StringView(computer.name)).arg(++m_made));
        QProcess backup;
        backup.start(u"sqlite3"_s, {u"-readonly"_s, AppHome::dataFolder(computer.home) + u"/default.store"_s,
                                    u".backup '%1'"_s.arg(copy)});
        EXPECT_TRUE(backup.waitForFinished(30'000) && backup.exitCode() == 0) << backup.readAllStandardError().constData();
        const std::unique_ptr<ModelContext> bench = openBench(copy);
        return bench ? comparable(CloudStore::allRows(*bench)) : CloudRows::Batch{};
    }

    std::mt19937 m_random{20261218};
    AppComputer m_here{"here"};
    AppComputer m_there{"there"};
    QTemporaryDir m_copies;
    Acknowledged m_acknowledged;
    ScriptCounts m_counts;
    QDateTime m_rungAt;
    bool m_cut = false;
    int m_made = 0;
};

TEST_F(AppsConverge, TwoAppsKilledAndCutOffEndWithTheAccountsRowsAndEveryAnsweredWrite)
{
    ASSERT_NO_FATAL_FAILURE(start(m_here));
    // One start at a time, so the shared refresh token is renewed by one.
    ASSERT_TRUE(waitUntil([&] { return syncedSince(m_here, m_here.startedAt); }, std::chrono::seconds(60)));
    ASSERT_NO_FATAL_FAILURE(start(m_there));
    ASSERT_TRUE(waitUntil([&] { return syncedSince(m_there, m_there.startedAt); }, std::chrono::seconds(60)));

    for (int step = 0; step < 150; ++step) {
        AppComputer& computer = below(2) == 0 ? m_here : m_there;
        switch (below(20)) {
        case 0: case 1: case 2: case 3: addTask(computer); break;
        case 4: case 5: case 6: editTask(computer); break;
        case 7: case 8: deleteTask(computer); break;
        case 9: case 10: restoreTask(); break;
        case 11: startClock(computer); break;
        case 12: stopClock(computer); break;
        case 13: logTime(computer); break;
        case 14: case 15: ring(); ++m_counts.rings; break;
        case 16: cutOrMend(); break;
        case 17: case 18: killAndRestart(computer); break;
        case 19: settle(); break;
        }
        ASSERT_FALSE(HasFatalFailure()) << "at step " << step;
        // The event loop runs between steps, so the account answers the apps.
        QCoreApplication::processEvents();
    }
    if (m_cut)
        cutOrMend();

    // Rounds on both, asked for again while they are not there yet, until
    // both pushed after everything above and the stores hold what the
    // account holds.
    QDateTime quietFrom = QDateTime::currentDateTimeUtc();
    ring();
    CloudRows::Batch hereRows, thereRows, account;
    const bool alike = waitUntil([&] {
        if (!syncedSince(m_here, quietFrom) || !syncedSince(m_there, quietFrom)) {
            ringAgain();
            return false;
        }
        hereRows = storeRows(m_here);
        thereRows = storeRows(m_there);
        account = comparable(accountRows());
        // A clock running on one computer is shown on the other, never kept
        // there, so the stores are held to the account's ended sessions.
        CloudRows::Batch ended = account;
        ended.timeSessions.removeIf([](const CloudRows::TimeSessionRow& row) { return !row.ended_at; });
        if (rowsText(hereRows) == rowsText(ended) && rowsText(thereRows) == rowsText(ended))
            return true;
        quietFrom = QDateTime::currentDateTimeUtc();
        ring();
        return false;
    }, std::chrono::seconds(150));
    EXPECT_EQ(m_here.app->state(), QProcess::Running);
    EXPECT_EQ(m_there.app->state(), QProcess::Running);
    std::printf("%d edits, %d deletes, %d restores, %d clocks started, %d times logged, %d kills, %d cuts, %d rings; "
                "compared %lld projects, %lld tasks, %lld time entries, %lld sessions in two stores and the account\n",
                m_counts.edits, m_counts.deletes, m_counts.restores, m_counts.clocks, m_counts.logs, m_counts.kills,
                m_counts.cuts,
                m_counts.rings, qint64(account.projects.size()), qint64(account.tasks.size()),
                qint64(account.timeEntries.size()), qint64(account.timeSessions.size()));
    ASSERT_TRUE(alike) << "here:\n" << rowsText(hereRows) << "\nthere:\n" << rowsText(thereRows) << "\naccount:\n"
                       << rowsText(account);

    QHash<QUuid, QString> titles;
    for (const CloudRows::TaskRow& row : account.tasks)
        titles.insert(row.id, row.title);
    for (auto it = m_acknowledged.tasks.cbegin(); it != m_acknowledged.tasks.cend(); ++it)
        EXPECT_EQ(titles.contains(it.key()) ? std::optional(titles.value(it.key())) : std::nullopt, it.value())
            << "task " << it.key().toString().toStdString();
    QStringList names;
    for (const CloudRows::ProjectRow& row : account.projects)
        names.append(row.name);
    for (const QString& name : std::as_const(m_acknowledged.projects))
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    QStringList notes;
    QHash<QUuid, std::optional<QUuid>> entryProjects;
    for (const CloudRows::TimeEntryRow& row : account.timeEntries) {
        notes.append(row.note);
        entryProjects.insert(row.id, row.project_id);
    }
    for (const QString& note : std::as_const(m_acknowledged.logged))
        EXPECT_TRUE(notes.contains(note)) << note.toStdString();
    // A clock still running runs in the account too; a stopped one does not,
    // whether its short run was kept or dropped.
    for (const Acknowledged::Clock& clock : std::as_const(m_acknowledged.clocks)) {
        const bool runs = std::ranges::any_of(account.timeSessions, [&](const CloudRows::TimeSessionRow& row) {
            return row.started_at.toSecsSinceEpoch() == clock.startedAt.toSecsSinceEpoch() && !row.ended_at &&
                   row.entry_id && entryProjects.value(*row.entry_id) == clock.project;
        });
        if (clock.state != Acknowledged::Clock::State::killed) {
            EXPECT_EQ(runs, clock.state == Acknowledged::Clock::State::running)
                << "the clock started " << clock.startedAt.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_GT(m_counts.kills, 0);
    EXPECT_GT(m_counts.cuts, 0);
}

} // namespace
