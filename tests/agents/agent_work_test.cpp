/*
 * Checks how hand-off records, tasks, pull requests and running sessions are joined into one
 * sorted list of agent work. The fixture fills a bench with a single project and keeps the
 * hand-offs in a map from worktree folder to record; sessions refer to the same folders. Tests
 * build a situation with the helpers, call items(), then look at the state, order, title or
 * summary that comes out. Tasks and pull requests are tied to a hand-off by branch name within the
 * project whose remote matches.
 */
#include "agents/agent_work.h"

#include "model/bench_fixture.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using AgentWork::State;

namespace {

// A bench with the project of acme/widgets, and worktree folders on disk.
class AgentWorkTest : public testing::Test {
protected:
    // The remote is "Acme" and "Widgets" while the hand-offs say "acme/widgets", so finding the
    // project already relies on ignoring case.
    AgentWorkTest()
    {
        m_project = m_context->insert(ModelObject::make<Project>(u"Lathe"_s, nullptr, Stage::building, QString(),
                                                                 at(1), std::nullopt, QString()));
        m_project->setRemote(
            m_context->insert(ModelObject::make<RemoteSource>(u"Acme"_s, u"Widgets"_s, QString(), Provider::github)));
    }

    // A worktree folder with its record, for the branch.
    QString handOff(const QString& branch, const QString& title, const QString& remotePath = u"acme/widgets"_s)
    {
        // The branch doubles as the folder's name. The folder must really exist, since a hand-off
        // whose worktree is gone drops out of the list. The path returned is the key that sessions
        // use.
        const QString path = m_worktrees.filePath(branch);
        QDir().mkpath(path);
        m_handoffs.insert(path, {.branch = branch, .base = u"main"_s, .title = title, .remotePath = remotePath});
        return path;
    }

    ProjectTask* task(const QString& title, const QString& branch, TaskColumn column = TaskColumn::doing)
    {
        // Every task gets the same time and the same order value, so two tasks on one branch
        // differ only in title and in which was inserted first.
        ProjectTask* made = m_context->insert(ModelObject::make<ProjectTask>(
            title, QString(), column, Priority::medium, NextKind::doIt, std::nullopt, at(1), 1.0));
        made->setBranchName(branch);
        made->setProject(m_project);
        return made;
    }

    PullRequestCache* pull(const QString& branch, bool draft, int day, int files = 2)
    {
        auto* made = m_context->insert(ModelObject::make<PullRequestCache>());
        // The day is part of the ID, so two pull requests of one branch stay apart: "fix" on day 5
        // becomes "fix5". Reviews are tied to a pull request by this ID.
        made->setNodeID(branch + QString::number(day));
        made->setHeadRefName(branch);
        // Every pull request has the head "head"; a review made with another text counts as one of
        // an older state.
        made->setHeadRefOid(u"head"_s);
        made->setIsDraft(draft);
        made->setChangedFileCount(files);
        made->setCreatedAt(at(day));
        made->setProject(m_project);
        return made;
    }

    // Records a review of the given head with that many files read, named "0", "1" and so on. It
    // is completed only when asked for.
    void review(PullRequestCache* pull, const QString& head, int read, bool completed = false)
    {
        auto* record = m_context->insert(ModelObject::make<ReviewRecord>(pull->nodeID(), head));
        QStringList files;
        for (int i = 0; i < read; ++i)
            files << QString::number(i);
        record->setReadFileIDs(files);
        if (completed)
            record->setCompletedAt(at(9));
        record->setProject(m_project);
    }

    QList<AgentWork::Item> items(const AgentWork::Sessions& sessions = {}) const
    {
        // Works from the hand-offs as they are at the call, so a test may clear or add to them
        // between calls.
        return AgentWork::items(m_handoffs, {m_project}, sessions);
    }

    std::unique_ptr<ModelContext> m_context = openBench();
    Project* m_project = nullptr;
    QTemporaryDir m_worktrees;
    AgentHandoff::Handoffs m_handoffs;
};

TEST_F(AgentWorkTest, NothingHandedOffIsNoListAndNoSummary)
{
    EXPECT_TRUE(items().isEmpty());
    // No value at all, not an empty text, stands for nothing to show.
    EXPECT_EQ(AgentWork::summary({}), std::nullopt);
}

TEST_F(AgentWorkTest, RemovedWorktreesAndDoneTasksDropOut)
{
    const QString gone = handOff(u"gone"_s, u"Gone"_s);
    // The record stays in m_handoffs; only the folder is gone, which is enough to drop the item.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    handOff(u"done"_s, u"Done"_s);
    task(u"Done task"_s, u"done"_s, TaskColumn::done);
    // An open pull request does not bring back a hand-off whose task is done.
    pull(u"done"_s, false, 2);
    handOff(u"kept"_s, u"Kept"_s);
    const auto list = items();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].handoff.title, u"Kept"_s);
    EXPECT_EQ(AgentWork::summary(list), u"1 with an agent"_s);
}

// Two tasks and two pull requests share the branch "fix". The first task inserted is taken, and
// the pull request created earliest, though it was inserted last. The task's title wins over the
// record's.
TEST_F(AgentWorkTest, TheRepositoryMatchesInAnyCaseTheBranchOnlyExactly)
{
    handOff(u"fix"_s, u"Record title"_s, u"ACME/widgets"_s);
    ProjectTask* first = task(u"First task"_s, u"fix"_s);
    task(u"Second task"_s, u"fix"_s);
    PullRequestCache* newer = pull(u"fix"_s, true, 5);
    PullRequestCache* older = pull(u"fix"_s, true, 3);
    // "Other" and "other" are different branches, so this item stays in the list with neither task
    // nor pull request and falls back on the record's title.
    handOff(u"Other"_s, u"Other"_s);
    task(u"Lower case"_s, u"other"_s);
    pull(u"other"_s, false, 2);

    const auto list = items();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].project, m_project);
    EXPECT_EQ(list[0].task, first);
    EXPECT_EQ(list[0].pull, older);
    EXPECT_NE(list[0].pull, newer);
    EXPECT_EQ(AgentWork::title(list[0]), u"First task"_s);
    EXPECT_EQ(list[1].task, nullptr);
    EXPECT_EQ(list[1].pull, nullptr);
    EXPECT_EQ(AgentWork::title(list[1]), u"Other"_s);
}

TEST_F(AgentWorkTest, APullRequestDecidesElseTheSession)
{
    // A pull request that is no draft is back or read, whatever the session says. Read needs a
    // review of the current head with all files read: 2 of 2 is read, 1 of 2 is back. With 0 files
    // the count proves nothing, so completion decides. For a draft the session decides instead:
    // asking, working while it runs, else idle.
    const struct {
        const char* name;
        bool draft;
        std::optional<QString> reviewedHead;
        int read;
        int files;
        bool completed;
        std::optional<AgentSignal::Kind> signal;
        bool running;
        State state;
    } cases[] = {
        {"no review, agent asking", false, std::nullopt, 0, 2, false, AgentSignal::Kind::asking, true, State::back},
        {"review of an older head", false, u"old"_s, 2, 2, false, std::nullopt, false, State::back},
        {"files still unread", false, u"head"_s, 1, 2, false, std::nullopt, false, State::back},
        {"read through", false, u"head"_s, 2, 2, false, std::nullopt, true, State::read},
        {"no files, not completed", false, u"head"_s, 0, 0, false, std::nullopt, false, State::back},
        {"no files, completed", false, u"head"_s, 0, 0, true, std::nullopt, false, State::read},
        {"draft, asking", true, std::nullopt, 0, 2, false, AgentSignal::Kind::asking, true, State::asking},
        {"draft, running", true, std::nullopt, 0, 2, false, AgentSignal::Kind::finished, true, State::working},
        {"draft, finished and exited", true, std::nullopt, 0, 2, false, AgentSignal::Kind::finished, false, State::idle},
    };
    // Each row gets a branch of its own, b1, b2 and so on. Pull requests of earlier rows stay in
    // the bench, and on a shared branch the oldest would be picked.
    int day = 1;
    for (const auto& each : cases) {
        m_handoffs.clear();
        const QString branch = u"b"_s + QString::number(day);
        const QString path = handOff(branch, u"T"_s);
        PullRequestCache* made = pull(branch, each.draft, ++day, each.files);
        if (each.reviewedHead)
            review(made, *each.reviewedHead, each.read, each.completed);
        AgentWork::Sessions sessions;
        // The signal and the running mark are set independently: finished while still running is
        // working, finished and exited is idle.
        if (each.signal)
            sessions.needsYou.insert(path, *each.signal);
        if (each.running)
            sessions.running.insert(path);
        const auto list = items(sessions);
        ASSERT_EQ(list.size(), 1) << each.name;
        EXPECT_EQ(list[0].state, each.state) << each.name;
        EXPECT_EQ(list[0].pull, made) << each.name;
    }
}

TEST_F(AgentWorkTest, UrgentFirstThenByTitle)
{
    // The titles work against the expected order: "Zulu is back" has to come before "Alpha asks"
    // because being back ranks above asking.
    const QString asking = handOff(u"a"_s, u"Alpha asks"_s);
    handOff(u"b"_s, u"Zulu is back"_s);
    pull(u"b"_s, false, 2);
    // Made in reverse, so neither the order of insertion nor the folder's name yields "Working
    // one" first; only the title does.
    const QString second = handOff(u"c"_s, u"Working two"_s);
    const QString first = handOff(u"d"_s, u"Working one"_s);
    AgentWork::Sessions sessions{.needsYou = {{asking, AgentSignal::Kind::asking}}, .running = {first, second}};
    const auto list = items(sessions);
    QStringList titles;
    for (const auto& item : list)
        titles << AgentWork::title(item);
    EXPECT_EQ(titles, (QStringList{u"Zulu is back"_s, u"Alpha asks"_s, u"Working one"_s, u"Working two"_s}));
    // The total counts every item, but only those back or asking are named besides. The two
    // working ones therefore give just "2 with agents" below.
    EXPECT_EQ(AgentWork::summary(list), u"4 with agents · 1 back to read · 1 asking"_s);
    EXPECT_EQ(AgentWork::summary(list.mid(2)), u"2 with agents"_s);
    EXPECT_EQ(AgentWork::summary(list.first(1)), u"1 with an agent · 1 back to read"_s);
}

} // namespace
