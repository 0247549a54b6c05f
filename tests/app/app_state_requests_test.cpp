#include "app_state_fixture.h"

#include "app/handover_notice.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/log_ring.h"
#include "support/case_name.h"
#include "support/passed_time.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

using namespace Qt::StringLiterals;

class RequestsTest : public AppStateTest {
protected:
    void SetUp() override
    {
        LogRing::install();
        project = makeProject(u"Tide Clock"_s, u"me"_s, u"tide"_s);
        project->remote()->setCachedDefaultBranch(u"main"_s);
    }

    void TearDown() override { AgentHandoff::setBranchNamer({}); }

    // A namer that answers `name` on the next turn of the event loop, as the
    // agent command line would, and notes what it was asked.
    void installNamer(const QString& name)
    {
        AgentHandoff::setBranchNamer([this, name](const QString& title, const std::optional<QString>& issue,
                                                  BranchPrefix prefix, std::function<void(const QString&)> done) {
            asked = {title, issue, prefix};
            QTimer::singleShot(0, &receiver, [done, name] { done(name); });
        });
    }

    bool logged(const QString& text) const
    {
        return std::ranges::any_of(LogRing::lines(), [&](const LogRing::Line& line) {
            return line.category == u"handoff" && line.message.contains(text);
        });
    }

    struct Asked {
        QString title;
        std::optional<QString> issue;
        BranchPrefix prefix = BranchPrefix::none;
    };

    QObject receiver;
    std::optional<Asked> asked;
    Project* project = nullptr;
    std::unique_ptr<AppState> state = makeState();
};

TEST_F(RequestsTest, OpeningInCodeAsksForTheRepositoryAndSwitchesToCode)
{
    state->modals().setCreating(BenchModals::Creating::task);
    state->openInCode(*project, u"feature/glaze"_s, u"Address the notes"_s);
    ASSERT_TRUE(state->codeRequests().codeRequest());
    EXPECT_EQ(state->codeRequests().codeRequest()->remotePath, u"me/tide"_s);
    EXPECT_EQ(state->codeRequests().codeRequest()->branch, u"feature/glaze"_s);
    EXPECT_EQ(state->codeRequests().codeRequest()->draft, u"Address the notes"_s);
    EXPECT_FALSE(state->codeRequests().codeRequest()->terminalCommand);
    EXPECT_EQ(state->place().benchSection(), BenchSection::code);
    EXPECT_FALSE(state->modals().creating());
}

TEST_F(RequestsTest, OpeningInCodeDoesNothingWithoutARepositoryOrWithABadBranch)
{
    Project* loose = makeProject(u"Notes"_s);
    state->openInCode(*loose);
    state->openInCode(*project, u"--upload-pack=evil"_s);
    EXPECT_FALSE(state->codeRequests().codeRequest());
    EXPECT_EQ(state->place().benchSection(), BenchSection::planning);
    EXPECT_TRUE(logged(u"--upload-pack=evil"_s));
}

TEST_F(RequestsTest, HandingOverATaskWithABranchBuildsTheBriefAtOnce)
{
    ProjectTask* task = makeTask(project, u"Glaze the bowls"_s, TaskColumn::review);
    task->setNote(u"Two coats"_s);
    task->setIssueRef(u"#12"_s);
    task->setBranchName(u"feature/glaze"_s);
    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::terminal);

    EXPECT_EQ(task->column(), TaskColumn::doing);
    EXPECT_EQ(state->handover().handingOver()->title, u"Glaze the bowls"_s);
    EXPECT_FALSE(wide.readStatus()); // nothing to name
    ASSERT_TRUE(state->codeRequests().codeRequest());
    EXPECT_EQ(state->codeRequests().codeRequest()->remotePath, u"me/tide"_s);
    EXPECT_FALSE(state->codeRequests().codeRequest()->branch);
    const AgentHandoff::Brief expected{.title = u"Glaze the bowls"_s,
                                       .note = u"Two coats"_s,
                                       .issue = u"#12"_s,
                                       .branch = u"feature/glaze"_s,
                                       .base = u"main"_s,
                                       .remotePath = u"me/tide"_s};
    EXPECT_EQ(state->codeRequests().codeRequest()->handoff, expected);
    EXPECT_EQ(state->place().benchSection(), BenchSection::code);
    EXPECT_TRUE(logged(u"Handing “Glaze the bowls” to an agent, on feature/glaze in me/tide"_s));
}

// The batch-upgrade task goes to the agent with the upgrade as the caches
// know it at that moment, whatever its note said when it was filed.
TEST_F(RequestsTest, TheBatchUpgradeTaskIsHandedOverWithTheUpgradeBrief)
{
    bench->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"tide"_s, u"github:me/tide"_s));
    auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), u"vite"_s);
    package->setRegistry(u"npm"_s);
    package->setInstalledVersion(u"5.0.0"_s);
    package->setLatestVersion(u"6.0.0"_s);
    package->setProjects({u"tide"_s});
    bench->insert(package);
    auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), u"github:me/tide"_s, u"vite"_s);
    analysis->setStateRaw(u"clear"_s);
    analysis->setBatchSafe(true);
    bench->insert(analysis);
    ProjectTask* task = makeTask(project, u"Upgrade vite to 6.0.0"_s, TaskColumn::todo);
    task->setNote(u"npm install vite@5.5.0"_s);
    task->setUpgradeKey(u"tavrin:batch"_s);
    task->setBranchName(u"upgrade-vite"_s);

    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::terminal);
    ASSERT_TRUE(state->codeRequests().codeRequest() && state->codeRequests().codeRequest()->handoff);
    const std::optional<QString> work = state->codeRequests().codeRequest()->handoff->work;
    ASSERT_TRUE(work);
    EXPECT_TRUE(work->startsWith(u"This is Tavrin's upgrade for Tide Clock, from its last scan of the lockfile. Take "
                                 "it in steps — first the batch, which Tavrin checked together: `npm install "
                                 "vite@6.0.0`."_s))
        << work->toStdString();
}

struct ColumnCase {
    std::string name;
    TaskColumn from;
    TaskColumn to;
    bool movesLast;
};

class HandoverColumn : public RequestsTest, public testing::WithParamInterface<ColumnCase> {};

TEST_P(HandoverColumn, MovesToDoAndReviewTasksLastIntoDoing)
{
    const ColumnCase& c = GetParam();
    makeTask(project, u"Already doing"_s, TaskColumn::doing, 7);
    ProjectTask* task = makeTask(project, u"Glaze"_s, c.from, 3);
    task->setBranchName(u"glaze"_s);
    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::terminal);
    EXPECT_EQ(task->column(), c.to);
    EXPECT_EQ(task->sortIndex(), c.movesLast ? 8 : 3);
}

INSTANTIATE_TEST_SUITE_P(WindowState, HandoverColumn,
                         testing::Values(ColumnCase{"ToDo", TaskColumn::todo, TaskColumn::doing, true},
                                         ColumnCase{"Review", TaskColumn::review, TaskColumn::doing, true},
                                         ColumnCase{"Backlog", TaskColumn::backlog, TaskColumn::backlog, false},
                                         ColumnCase{"Doing", TaskColumn::doing, TaskColumn::doing, false},
                                         ColumnCase{"Done", TaskColumn::done, TaskColumn::done, false}),
                         CaseName());

TEST_F(RequestsTest, AProjectWithoutRepositoryHandsNothingOver)
{
    Project* loose = makeProject(u"Notes"_s);
    ProjectTask* task = makeTask(loose, u"Write"_s, TaskColumn::todo);
    state->startHandover(*loose, *task, AppState::Notice::shown, AppState::AgentView::terminal);
    EXPECT_FALSE(state->handover().handingOver());
    EXPECT_EQ(task->column(), TaskColumn::todo);
    state->handover().setHandingOver(HandoverNotice::Handover{u"Write"_s});
    state->handOverTask(*loose, *task, std::nullopt, AppState::AgentView::terminal);
    EXPECT_FALSE(state->handover().handingOver());
    EXPECT_FALSE(state->codeRequests().codeRequest());
}

TEST_F(RequestsTest, ATaskWithoutABranchGetsOneNamedSavedAndHandedOver)
{
    wide.setBranchPrefix(BranchPrefix::feature);
    installNamer(u"feature/12-glaze"_s);
    ProjectTask* task = makeTask(project, u"Glaze"_s, TaskColumn::todo);
    task->setIssueRef(u"#12"_s);
    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::chat);
    EXPECT_EQ(wide.readStatus(), u"Asking Claude to name the branch…"_s);
    EXPECT_FALSE(state->codeRequests().codeRequest());

    ASSERT_TRUE(waitFor([&] { return state->codeRequests().codeRequest().has_value(); }));
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, u"Glaze"_s);
    EXPECT_EQ(asked->issue, u"#12"_s);
    EXPECT_EQ(asked->prefix, BranchPrefix::feature);
    EXPECT_EQ(task->branchName(), u"feature/12-glaze"_s);
    EXPECT_FALSE(bench->hasChanges()); // the name and the move to doing were saved
    EXPECT_EQ(state->codeRequests().codeRequest()->handoff->branch, u"feature/12-glaze"_s);
    EXPECT_TRUE(state->codeRequests().codeRequest()->handoff->inChat);
    EXPECT_TRUE(state->handover().handingOver());
}

TEST_F(RequestsTest, ABranchTheTaskGotWhileNamingIsKept)
{
    installNamer(u"named-by-agent"_s);
    ProjectTask* task = makeTask(project, u"Glaze"_s, TaskColumn::todo);
    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::terminal);
    task->setBranchName(u"set-meanwhile"_s);
    ASSERT_TRUE(waitFor([&] { return state->codeRequests().codeRequest().has_value(); }));
    EXPECT_EQ(task->branchName(), u"set-meanwhile"_s);
    EXPECT_EQ(state->codeRequests().codeRequest()->handoff->branch, u"set-meanwhile"_s);
}

// Names that come back empty, or that git would refuse, end the hand-over: no
// branch is kept, no request is placed and the notice goes.
struct RefusedNameCase {
    std::string name;
    QString branch;
};

class RefusedName : public RequestsTest, public testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedName, EndsTheHandoverWithoutKeepingIt)
{
    installNamer(GetParam().branch);
    ProjectTask* task = makeTask(project, u"Glaze"_s, TaskColumn::todo);
    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::terminal);
    ASSERT_TRUE(state->handover().handingOver());
    ASSERT_TRUE(waitFor([&] { return !state->handover().handingOver(); }));
    EXPECT_FALSE(task->branchName());
    EXPECT_FALSE(state->codeRequests().codeRequest());
    EXPECT_EQ(state->place().benchSection(), BenchSection::planning);
}

INSTANTIATE_TEST_SUITE_P(WindowState, RefusedName,
                         testing::Values(RefusedNameCase{"Empty", u""_s}, RefusedNameCase{"LeadingDash", u"-f"_s},
                                         RefusedNameCase{"OptionLike", u"--exec=sh"_s},
                                         RefusedNameCase{"DoubleDot", u"feature/../main"_s},
                                         RefusedNameCase{"Space", u"feature/two words"_s},
                                         RefusedNameCase{"LockSuffix", u"glaze.lock"_s},
                                         RefusedNameCase{"ReflogSyntax", u"glaze@{1}"_s}),
                         CaseName());

TEST_F(RequestsTest, AStoredBranchGitWouldRefuseIsNotHandedOver)
{
    ProjectTask* task = makeTask(project, u"Glaze"_s, TaskColumn::doing);
    task->setBranchName(u"-rf"_s);
    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::terminal);
    EXPECT_FALSE(state->handover().handingOver());
    EXPECT_FALSE(state->codeRequests().codeRequest());
    EXPECT_TRUE(logged(u"Refused the branch “-rf”"_s));
}

TEST_F(RequestsTest, WithoutANamerTheHandoverOfAnUnnamedTaskEnds)
{
    ProjectTask* task = makeTask(project, u"Glaze"_s, TaskColumn::todo);
    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::terminal);
    EXPECT_FALSE(state->handover().handingOver());
    EXPECT_FALSE(state->codeRequests().codeRequest());
    EXPECT_FALSE(task->branchName());
    EXPECT_FALSE(wide.readStatus()); // nobody was asked
}

TEST_F(RequestsTest, AWindowClosedWhileNamingStillLeavesTheTaskItsName)
{
    installNamer(u"glaze"_s);
    ProjectTask* task = makeTask(project, u"Glaze"_s, TaskColumn::todo);
    state->startHandover(*project, *task, AppState::Notice::shown, AppState::AgentView::terminal);
    state.reset();
    ASSERT_TRUE(waitFor([&] { return task->branchName().has_value(); }));
    EXPECT_EQ(task->branchName(), u"glaze"_s);
}

TEST_F(RequestsTest, AnEmptyDefaultBranchGivesABriefWithNoBase)
{
    project->remote()->setCachedDefaultBranch(QString());
    ProjectTask* task = makeTask(project, u"Glaze"_s, TaskColumn::doing);
    task->setBranchName(u"glaze"_s);
    state->handOverTask(*project, *task, u"the upgrade brief"_s, AppState::AgentView::terminal);
    ASSERT_TRUE(state->codeRequests().codeRequest());
    EXPECT_FALSE(state->codeRequests().codeRequest()->handoff->base);
    EXPECT_EQ(state->codeRequests().codeRequest()->handoff->work, u"the upgrade brief"_s);
}

TEST_F(RequestsTest, TheBriefCarriesTheAttachmentsStillOnDisk)
{
    ProjectTask* task = makeTask(project, u"Glaze"_s, TaskColumn::doing);
    task->setBranchName(u"glaze"_s);
    QTemporaryDir sources;
    QStringList paths;
    for (const QString& name : {u"a.txt"_s, u"b.png"_s, u"c.pdf"_s}) {
        QFile file(sources.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
        paths << file.fileName();
    }
    auto added = TaskAttachments::add(paths, task->id(), *bench);
    ASSERT_TRUE(added.has_value());
    ASSERT_EQ(added->size(), 3);
    ASSERT_TRUE(QFile::remove(*TaskAttachments::location(*added->at(1))));

    state->handOverTask(*project, *task, std::nullopt, AppState::AgentView::terminal);
    ASSERT_TRUE(state->codeRequests().codeRequest());
    const QList<QUrl> attachments = state->codeRequests().codeRequest()->handoff->attachments;
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(QFileInfo(attachments[0].toLocalFile()).fileName(), u"a.txt"_s);
    EXPECT_EQ(QFileInfo(attachments[1].toLocalFile()).fileName(), u"c.pdf"_s);
}

// A newer notice counts the lifetime afresh, so it stays past the moment the
// older one would have gone, and then goes too; a notice set without being
// shown stays.
TEST(HandoverNoticeTest, ANoticeClearsItselfAfterItsLifetimeCountedFromTheNewestNotice)
{
    using namespace std::chrono_literals;
    PassedTime time;
    HandoverNotice notice({.sleep = time.sleep()});
    notice.showHandover(u"First"_s);
    time.pass(10s);
    ASSERT_EQ(notice.handingOver()->title, u"First"_s);

    notice.showHandover(u"Second"_s);
    time.pass(HandoverNotice::noticeLifetime - 1ms);
    ASSERT_TRUE(notice.handingOver());
    EXPECT_EQ(notice.handingOver()->title, u"Second"_s);
    time.pass(1ms);
    EXPECT_FALSE(notice.handingOver());

    notice.showHandover(u"Third"_s);
    notice.setHandingOver(HandoverNotice::Handover{u"Set"_s});
    time.pass(2 * HandoverNotice::noticeLifetime);
    ASSERT_TRUE(notice.handingOver());
    EXPECT_EQ(notice.handingOver()->title, u"Set"_s);
}

} // namespace
