// Real apps, each with a store and a home of its own, signed in through the
// stand-in: two computers of one person, or the computers of two people on one
// backend, every store fresh. Writes reach them as coding agents send them,
// through each app's agent API, while the network goes and comes back and the
// apps are killed outright and started again. In the end every person's
// stores and account hold the same rows, every write an app answered is in
// its person's account, and the backend holds nobody's rows under another.

#include "app/agent_api_call.h"
#include "app/sync_marks.h"
#include "app/tavrin_process.h"
#include "cloud/cloud_account.h"
#include "model/bench_fixture.h"

#include "account/supabase_auth.h"
#include "cloud/whole_bench.h"
#include "forge/token_store.h"
#include "platform/defaults_keys.h"
#include "support/compact_json.h"
#include "support/secret_service_session.h"
#include "support/waiting_tokens.h"

#include <QJsonArray>
#include <QSettings>

#include <csignal>
#include <cstdio>
#include <ostream>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// A task as an app's agent API lists it.
struct ListedTask {
    QUuid id;
    QString title;
    QByteArray project;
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

// One person of the script: an account of their own on the stand-in, and a
// desktop session whose keychain their computers share.
struct Person {
    QString email;
    QByteArray userID;
    // Their own Secret Service; none for the test's own session.
    std::unique_ptr<SecretServiceSession> keyring;
    // A session of the test's in their account, to read it; none for the
    // fixture's own.
    std::unique_ptr<SupabaseAuth> reader;
    Acknowledged acknowledged;

    QString busAddress() const
    {
        return keyring ? keyring->busAddress() : qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    }
};

// One computer of the script: the real app in a home of its own.
struct AppComputer {
    QByteArray name;
    Person* person;
    ScopedHome home;
    std::unique_ptr<QProcess> app;
    std::optional<AgentEndpoint> endpoint;
    QDateTime startedAt;
    // The task its latest answered write deleted, as it was: its agent's undo
    // brings that back.
    std::optional<ListedTask> undoable;
    // The clock it runs, as an index into the script's clocks.
    std::optional<qsizetype> running;

    AppComputer(QByteArray computerName, Person& owner) : name(std::move(computerName)), person(&owner) {}
    Acknowledged& acknowledged() const { return person->acknowledged; }
};

// Who signs in where: each person's number of computers.
struct Gathering {
    const char* name;
    QList<int> computers;
};

// A failure names the gathering, not its bytes.
void PrintTo(const Gathering& gathering, std::ostream* out)
{
    *out << gathering.name;
}

struct ScriptCounts {
    int edits = 0, deletes = 0, restores = 0, clocks = 0, logs = 0, kills = 0, cuts = 0, rings = 0;
};

class AppsConverge : public CloudAccount, public testing::WithParamInterface<Gathering> {
protected:
    void SetUp() override
    {
        CloudAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFileInfo(QStringLiteral(TAVRIN_EXECUTABLE)).isExecutable()) << "the tavrin executable is not built";
        const QList<int>& computers = GetParam().computers;
        for (qsizetype at = 0; at < computers.size(); ++at) {
            auto person = std::make_unique<Person>();
            if (at == 0) {
                person->email = QString::fromLatin1(email);
                person->userID = userID;
            } else {
                person->email = u"person%1@example.com"_s.arg(at);
                person->userID = standIn->addUser(person->email, QString::fromLatin1(password));
                person->keyring = std::make_unique<SecretServiceSession>();
                ASSERT_FALSE(person->keyring->busAddress().isEmpty()) << "no Secret Service for " << at;
                ASSERT_NO_FATAL_FAILURE(person->reader = signedInAs(person->email));
            }
            for (int computer = 0; computer < computers.at(at); ++computer)
                m_computers.push_back(
                    std::make_unique<AppComputer>(QByteArray::number(at) + '.' + QByteArray::number(computer), *person));
            m_people.push_back(std::move(person));
        }
        // The apps keep their session where a user's app does; each person's
        // find the token the account handed out, as after a sign-in on each.
        // The first person's keyring is the test's own, so theirs is written
        // there last.
        for (auto person = m_people.rbegin(); person != m_people.rend(); ++person) {
            ASSERT_TRUE(WaitingTokens::save(appTokens(), QString::fromLatin1(standIn->refreshToken((*person)->userID)),
                                            SupabaseAuth::refreshTokenItem.toString()));
            if ((*person)->keyring) {
                ASSERT_TRUE((*person)->keyring->copyItem(appService(),
                                                         SupabaseAuth::refreshTokenItem.toString()));
            }
        }
        // Every store is fresh: it seeds the defaults and the sample projects.
        for (const auto& computer : m_computers) {
            ASSERT_NO_FATAL_FAILURE(AppHome::prepare(computer->home));
            QSettings settings(AppHome::settingsPath(computer->home), QSettings::IniFormat);
            settings.setValue(DefaultsKeys::supabaseURL.toString(), standIn->baseAddress().toString());
            settings.setValue(DefaultsKeys::supabaseAnonKey.toString(), QString::fromLatin1(standIn->anonKey()));
            settings.setValue(DefaultsKeys::tavrinSiteURL.toString(), standIn->baseAddress().toString());
            settings.setValue(DefaultsKeys::syncEmail.toString(), computer->person->email);
        }
    }

    // A session of the test's own in the account of `personEmail`.
    std::unique_ptr<SupabaseAuth> signedInAs(const QString& personEmail)
    {
        auto session = std::make_unique<SupabaseAuth>(
            config(), TokenStore(freshTestKeychain()), transport, std::nullopt,
            SupabaseAuth::Options{.timeout = std::chrono::seconds(2), .clock = [this] { return now; }});
        session->signIn(personEmail, QString::fromLatin1(password));
        EXPECT_TRUE(waitUntil([&] { return session->phase().kind != SupabaseAuth::Phase::Kind::signingIn; }));
        EXPECT_EQ(session->phase().kind, SupabaseAuth::Phase::Kind::signedIn) << personEmail.toStdString();
        return session;
    }

    void TearDown() override
    {
        for (const auto& computer : m_computers) {
            if (computer->app) {
                computer->app->kill();
                computer->app->waitForFinished(10'000);
            }
            if (HasFailure())
                std::fprintf(stderr, "--- the log of %s ---\n%s\n", computer->name.constData(),
                             contents(computer->home.path(u"app.log"_s)).right(6000).constData());
        }
        WaitingTokens::removeAccount(appTokens(), SupabaseAuth::refreshTokenItem.toString());
        CloudAccount::TearDown();
    }

    // The keychain service of the user's app.
    static QString appService() { return u"com.brindlecove.Tavrin"_s; }
    static TokenStore appTokens() { return TokenStore(Keychain(appService())); }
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
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, computer.person->busAddress());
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
        ASSERT_EQ(computer.app->state(), QProcess::Running) << computer.name.constData() << " ended as it started";
        computer.undoable.reset();
        if (computer.running)
            computer.acknowledged().clocks[*computer.running].state = Acknowledged::Clock::State::killed;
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

    // Every app runs a round.
    void ring()
    {
        for (const auto& person : m_people)
            ASSERT_TRUE(standIn->ringChangeFeed(person->userID));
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
        computer.acknowledged().projects.append(name);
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
        computer.acknowledged().tasks.insert(QUuid::fromString(made->object().value(u"id"_s).toString()), title);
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
        computer.acknowledged().tasks.insert(task->id, title);
        ++m_counts.edits;
    }

    void deleteTask(AppComputer& computer)
    {
        const auto task = someTask(computer);
        if (!task || !answered(call(computer, "POST", "/v1/tasks/delete",
                                    {{u"task"_s, task->id.toString(QUuid::WithoutBraces)}})))
            return;
        computer.acknowledged().tasks.insert(task->id, std::nullopt);
        computer.undoable = task;
        ++m_counts.deletes;
    }

    // On a computer whose agent's latest write deleted a task.
    void restoreTask()
    {
        QList<AppComputer*> undoing;
        for (const auto& computer : m_computers)
            if (computer->undoable)
                undoing.append(computer.get());
        if (undoing.isEmpty())
            return;
        AppComputer& computer = *undoing.at(below(int(undoing.size())));
        if (!answered(call(computer, "POST", "/v1/undo")))
            return;
        // It comes back under its own id while its deletion has not left the
        // computer yet, else under a new one; the script's titles are unique.
        const ListedTask gone = *computer.undoable;
        const QList<ListedTask> tasks = tasksOf(computer, gone.project);
        const auto back = std::ranges::find(tasks, gone.title, &ListedTask::title);
        ASSERT_NE(back, tasks.end()) << "the undo answered, but " << gone.title.toStdString() << " is not back";
        computer.acknowledged().tasks.insert(back->id, gone.title);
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
            computer.acknowledged().clocks[*computer.running].state = Acknowledged::Clock::State::stopped;
        computer.acknowledged().clocks.append(
            {*project, QDateTime::fromString(started->object().value(u"startedAt"_s).toString(), Qt::ISODate)});
        computer.running = computer.acknowledged().clocks.size() - 1;
        ++m_counts.clocks;
    }

    void stopClock(AppComputer& computer)
    {
        if (!computer.running || !answered(call(computer, "POST", "/v1/timer/stop")))
            return;
        noteWrite(computer);
        computer.acknowledged().clocks[*computer.running].state = Acknowledged::Clock::State::stopped;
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
        computer.acknowledged().logged.append(note);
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

    // Every app's rounds after now, while the network is there.
    void settle()
    {
        if (m_cut)
            return;
        const QDateTime moment = QDateTime::currentDateTimeUtc();
        for (const auto& computer : m_computers)
            ASSERT_TRUE(awaitRounds(*computer, moment)) << computer->name.constData() << " stopped syncing";
    }

    // Killed outright and started again, but only while every app has
    // renewed its session since it started: a person's apps share their
    // keychain's one refresh token, which the account honours once.
    void killAndRestart(AppComputer& computer)
    {
        for (const auto& each : m_computers) {
            if (!m_cut) {
                ASSERT_TRUE(awaitRounds(*each, each->startedAt))
                    << each->name.constData() << " never synced after it started";
            }
            if (!syncedSince(*each, each->startedAt))
                return;
        }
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
        const QString copy = m_copies.filePath(u"%1-%2.store"_s.arg(QString::fromLatin1(computer.name)).arg(++m_made));
        QProcess backup;
        backup.start(u"sqlite3"_s, {u"-readonly"_s, AppHome::dataFolder(computer.home) + u"/default.store"_s,
                                    u".backup '%1'"_s.arg(copy)});
        EXPECT_TRUE(backup.waitForFinished(30'000) && backup.exitCode() == 0) << backup.readAllStandardError().constData();
        const std::unique_ptr<ModelContext> bench = openBench(copy);
        return bench ? comparable(CloudStore::allRows(*bench)) : CloudRows::Batch{};
    }


    // Each computer's rows, read while every app has pushed after everything
    // before, ringing again while they are not there yet, until each holds
    // what its person's account holds.
    struct Finish {
        QList<CloudRows::Batch> stores;
        QList<CloudRows::Batch> accounts;
    };
    bool converge(Finish& finish)
    {
        QDateTime quietFrom = QDateTime::currentDateTimeUtc();
        ring();
        return waitUntil([&] {
            for (const auto& computer : m_computers)
                if (!syncedSince(*computer, quietFrom)) {
                    ringAgain();
                    return false;
                }
            finish = {};
            for (const auto& person : m_people)
                finish.accounts.append(comparable(accountRows(person->reader ? *person->reader : *auth)));
            bool alike = true;
            for (const auto& computer : m_computers) {
                finish.stores.append(storeRows(*computer));
                // A clock running on one computer is shown on the other, never
                // kept there, so the stores are held to the account's ended
                // sessions.
                CloudRows::Batch ended = finish.accounts.at(personIndex(*computer));
                ended.timeSessions.removeIf([](const CloudRows::TimeSessionRow& row) { return !row.ended_at; });
                alike = alike && rowsText(finish.stores.back()) == rowsText(ended);
            }
            if (alike)
                return true;
            quietFrom = QDateTime::currentDateTimeUtc();
            ring();
            return false;
        }, std::chrono::seconds(150));
    }

    qsizetype personIndex(const AppComputer& computer) const
    {
        return std::ranges::find(m_people, computer.person, &std::unique_ptr<Person>::get) - m_people.begin();
    }

    // The ids of one table's rows the backend's database holds for the user,
    // in order.
    QStringList heldIDs(const QByteArray& table, const QByteArray& user)
    {
        const auto held = standIn->database().value(
            "select coalesce(string_agg(id::text, ',' order by id::text), '') from tavrbench." + table +
                " where user_id = $1",
            {user});
        EXPECT_TRUE(held) << table.constData();
        const QString listed = held && *held ? QString::fromLatin1(**held) : QString();
        return listed.isEmpty() ? QStringList() : listed.split(u',');
    }
    template <typename Row> static QStringList idsOf(const QList<Row>& rows)
    {
        QStringList ids;
        for (const Row& row : rows)
            ids.append(row.id.toString(QUuid::WithoutBraces));
        ids.sort();
        return ids;
    }

    // Every row the backend holds for the person is one of their account's,
    // and every row of their account is held for them, table by table.
    void expectOnlyTheirOwn(const Person& person, const CloudRows::Batch& account)
    {
        const QList<std::pair<QByteArray, QStringList>> tables{
            {"categories", idsOf(account.categories)},     {"projects", idsOf(account.projects)},
            {"tasks", idsOf(account.tasks)},               {"remotes", idsOf(account.remotes)},
            {"reviews", idsOf(account.reviews)},           {"planned_days", idsOf(account.plannedDays)},
            {"time_entries", idsOf(account.timeEntries)}, {"time_sessions", idsOf(account.timeSessions)}};
        for (const auto& [table, ids] : tables)
            EXPECT_EQ(heldIDs(table, person.userID), ids) << person.email.toStdString() << "'s " << table.constData();
    }

    // Every write the person's apps answered is in their account.
    static void expectAnswered(const Person& person, const CloudRows::Batch& account)
    {
        const Acknowledged& acknowledged = person.acknowledged;
        QHash<QUuid, QString> titles;
        for (const CloudRows::TaskRow& row : account.tasks)
            titles.insert(row.id, row.title);
        for (auto it = acknowledged.tasks.cbegin(); it != acknowledged.tasks.cend(); ++it)
            EXPECT_EQ(titles.contains(it.key()) ? std::optional(titles.value(it.key())) : std::nullopt, it.value())
                << person.email.toStdString() << "'s task " << it.key().toString().toStdString();
        QStringList names;
        for (const CloudRows::ProjectRow& row : account.projects)
            names.append(row.name);
        for (const QString& name : acknowledged.projects)
            EXPECT_TRUE(names.contains(name)) << person.email.toStdString() << ": " << name.toStdString();
        QStringList notes;
        QHash<QUuid, std::optional<QUuid>> entryProjects;
        for (const CloudRows::TimeEntryRow& row : account.timeEntries) {
            notes.append(row.note);
            entryProjects.insert(row.id, row.project_id);
        }
        for (const QString& note : acknowledged.logged)
            EXPECT_TRUE(notes.contains(note)) << person.email.toStdString() << ": " << note.toStdString();
        // A clock still running runs in the account too; a stopped one does
        // not, whether its short run was kept or dropped.
        for (const Acknowledged::Clock& clock : acknowledged.clocks) {
            const bool runs = std::ranges::any_of(account.timeSessions, [&](const CloudRows::TimeSessionRow& row) {
                return row.started_at.toSecsSinceEpoch() == clock.startedAt.toSecsSinceEpoch() && !row.ended_at &&
                       row.entry_id && entryProjects.value(*row.entry_id) == clock.project;
            });
            if (clock.state != Acknowledged::Clock::State::killed) {
                EXPECT_EQ(runs, clock.state == Acknowledged::Clock::State::running)
                    << person.email.toStdString() << "'s clock started "
                    << clock.startedAt.toString(Qt::ISODate).toStdString();
            }
        }
    }

    std::mt19937 m_random{20261218};
    std::vector<std::unique_ptr<Person>> m_people;
    std::vector<std::unique_ptr<AppComputer>> m_computers;
    QTemporaryDir m_copies;
    ScriptCounts m_counts;
    QDateTime m_rungAt;
    bool m_cut = false;
    int m_made = 0;
};

TEST_P(AppsConverge, KilledAndCutOffTheyEndWithTheirAccountsRowsAndEveryAnsweredWrite)
{
    // One start at a time, so that a person's shared refresh token is renewed
    // by one.
    for (const auto& computer : m_computers) {
        ASSERT_NO_FATAL_FAILURE(start(*computer));
        ASSERT_TRUE(waitUntil([&] { return syncedSince(*computer, computer->startedAt); }, std::chrono::seconds(60)))
            << computer->name.constData() << " never synced";
    }

    for (int step = 0; step < 150; ++step) {
        AppComputer& computer = *m_computers.at(std::size_t(below(int(m_computers.size()))));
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

    Finish finish;
    const bool alike = converge(finish);
    for (const auto& computer : m_computers)
        EXPECT_EQ(computer->app->state(), QProcess::Running) << computer->name.constData();
    std::printf("%d edits, %d deletes, %d restores, %d clocks started, %d times logged, %d kills, %d cuts, %d rings\n",
                m_counts.edits, m_counts.deletes, m_counts.restores, m_counts.clocks, m_counts.logs, m_counts.kills,
                m_counts.cuts, m_counts.rings);
    for (qsizetype at = 0; at < finish.accounts.size(); ++at) {
        const CloudRows::Batch& account = finish.accounts.at(at);
        std::printf("%s: %lld categories, %lld projects, %lld tasks, %lld time entries, %lld sessions\n",
                    qPrintable(m_people.at(std::size_t(at))->email), qint64(account.categories.size()),
                    qint64(account.projects.size()), qint64(account.tasks.size()), qint64(account.timeEntries.size()),
                    qint64(account.timeSessions.size()));
    }
    if (!alike) {
        for (qsizetype at = 0; at < finish.stores.size(); ++at)
            ADD_FAILURE() << m_computers.at(std::size_t(at))->name.constData() << ":\n"
                          << rowsText(finish.stores.at(at));
        for (qsizetype at = 0; at < finish.accounts.size(); ++at)
            ADD_FAILURE() << "account of " << m_people.at(std::size_t(at))->email.toStdString() << ":\n"
                          << rowsText(finish.accounts.at(at));
        FAIL() << "the stores never held their accounts' rows";
    }
    for (std::size_t at = 0; at < m_people.size(); ++at) {
        expectOnlyTheirOwn(*m_people.at(at), finish.accounts.at(qsizetype(at)));
        expectAnswered(*m_people.at(at), finish.accounts.at(qsizetype(at)));
    }
    EXPECT_GT(m_counts.kills, 0);
    EXPECT_GT(m_counts.cuts, 0);
}

// One person on two computers, and two people on one backend with three and
// four computers between them, each from a fresh store.
INSTANTIATE_TEST_SUITE_P(People, AppsConverge,
                         testing::Values(Gathering{"OnePersonOnTwoComputers", {2}},
                                         Gathering{"TwoPeopleOnThreeComputers", {2, 1}},
                                         Gathering{"TwoPeopleOnFourComputers", {2, 2}}),
                         [](const testing::TestParamInfo<Gathering>& info) { return std::string(info.param.name); });

} // namespace
