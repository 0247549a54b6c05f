#include "stand_in_forge_fixture.h"

#include "app/menu_commands.h"
#include "bench/bench_window_root.h"
#include "bench/code_handoff.h"
#include "bench/empty_section.h"
#include "code/workspace/code_repo_link.h"
#include "gate/gate_placeholder.h"
#include "gate/gate_screen.h"
#include "gate/gate_view.h"
#include "gate/gate_view_state.h"
#include "gate/merge_bar.h"
#include "platform/defaults_keys.h"
#include "project/changes_view.h"
#include "project/project_detail_view.h"
#include "screenkit/back_button.h"
#include "support/git_fixture.h"
#include "support/origin_clone.h"
#include "ui/accent_button.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString gateSectionHead = QString(40, u'c');

// A bench window whose state names an open change #12 of acme/shop, with the
// app's forges against the GitHub stand-in and the change's two files there.
class GateSectionTest : public StandInForgeFixture {
protected:
    void SetUp() override
    {
        StandInForgeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        forges->signIn(u"t"_s, u"mona"_s);
        forges->github.setFileCount(u"acme"_s, u"shop"_s, 12, 2);
        project = addProject(u"Shop"_s);
        auto remote = ModelObject::make<RemoteSource>(u"acme"_s, u"shop"_s, u"R_shop"_s, Provider::github);
        remote->setProject(project);
        change = addRequest(project, u"PR_12"_s);
        change->setNumber(12);
        change->setTitle(u"Fix the login"_s);
        change->setHeadRefOid(gateSectionHead);
        change->setHeadRefName(u"fix-login"_s);
        change->setBaseRefName(u"main"_s);
        change->setMergeable(MergeableState::mergeable);
        change->setCreatedAt(QDateTime::currentDateTimeUtc().addDays(-3));
        ASSERT_TRUE(context->save());
        window = std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt},
                                                   windows, *context, clock, deploys,
                                                   MenuCommands::Actions{.quit = [] {}});
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1280, 860);
        window->show();
    }

    GateView* gate() const { return window->findChild<GateView*>(); }

    std::unique_ptr<BenchWindowRoot> window;
    Project* project = nullptr;
    PullRequestCache* change = nullptr;
};

} // namespace

TEST_F(GateSectionTest, AChangeIsReadAndMergedFromTheWindowsGate)
{
    forges->github.answerOperation(u"mergePullRequest"_s,
                                   R"({"data":{"mergePullRequest":{"pullRequest":{"merged":true,)"
                                   R"("mergeCommit":{"oid":"9f8e7d6c5b4a39281706f5e4d3c2b1a098765432"}}}}})");
    AppState& state = window->state();
    // The merged branch the gate leaves is read here before the window's code
    // section would take it.
    delete window->findChild<CodeHandoff*>();
    state.openGate(*project, *change);
    ASSERT_TRUE(waitUntil([&] { return gate() != nullptr; }));
    GateViewState& gateState = gate()->state();
    EXPECT_EQ(gateState.subject().title, u"Fix the login"_s);
    ASSERT_EQ(gateState.files().size(), 2);
    EXPECT_EQ(gateState.remote(), project->remote());

    // Both files read with the space bar, then Ctrl+Return merges.
    QTest::keyClick(gate(), Qt::Key_Space);
    QTest::keyClick(gate(), Qt::Key_Space);
    ASSERT_TRUE(gateState.rules().canMerge());
    QTest::keyClick(gate(), Qt::Key_Return, Qt::ControlModifier);

    // The window leaves the gate, keeps the merged branch and says so; the
    // app's deploy watch follows the merge commit.
    ASSERT_TRUE(waitUntil([&] { return !state.gate().showsGate(); }))
        << gateState.problem().value_or(u"no problem"_s).toStdString() << " merging " << gateState.isMerging();
    ASSERT_TRUE(waitUntil([&] { return gate() == nullptr; }));
    ASSERT_TRUE(state.codeRequests().mergedBranch().has_value());
    EXPECT_EQ(state.codeRequests().mergedBranch()->remotePath, u"acme/shop"_s);
    EXPECT_EQ(state.codeRequests().mergedBranch()->branch, u"fix-login"_s);
    EXPECT_EQ(state.codeRequests().mergedBranch()->ref, u"#12"_s);
    EXPECT_EQ(wide.readStatus(), u"Merged as 9f8e7d6."_s);
    ASSERT_EQ(forges->services->deploys().watches().size(), 1);
    EXPECT_EQ(forges->services->deploys().watches().front().oid, u"9f8e7d6c5b4a39281706f5e4d3c2b1a098765432"_s);
    EXPECT_TRUE(context->fetch<PullRequestCache>().value().isEmpty());
}

TEST_F(GateSectionTest, BackLeavesTheGateAndWithoutForgesTheSectionSaysSo)
{
    AppState& state = window->state();
    state.openGate(*project, *change);
    ASSERT_TRUE(waitUntil([&] { return gate() != nullptr; }));
    QTest::mouseClick(gate()->findChild<QWidget*>(u"gateBack"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !state.gate().showsGate(); }));
    // The window redraws a moment after its state changes; until it has, the
    // gate is still the section it shows, and opening it again changes
    // nothing there.
    ASSERT_TRUE(waitUntil([&] { return gate() == nullptr; }));

    wide.setForges(nullptr);
    state.openGate(*project, *change);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<EmptySection*>() != nullptr; }));
    EXPECT_EQ(window->findChild<GateScreen*>(), nullptr);
}

// Each Back walks one place further back, through the gate and the changes
// view to the page they were opened from, whether the gate shows the change or
// its placeholder.
TEST_F(GateSectionTest, BackWalksFromTheGateThroughTheChangesToTheProjectPage)
{
    AppState& state = window->state();
    const auto changesBack = [&] {
        auto* changes = window->findChild<ChangesView*>();
        return changes ? changes->findChild<BackButton*>() : nullptr;
    };
    for (const bool placeholder : {false, true}) {
        SCOPED_TRACE(placeholder ? "placeholder" : "gate");
        if (placeholder)
            change->setNumber(13); // a change the forge lists no files of
        state.openSection(BenchSection::planning);
        state.place().setOpenProjectID(project->id());
        ASSERT_TRUE(waitUntil([&] { return window->findChild<ProjectDetailView*>() != nullptr; }));
        state.openChanges(*project);
        ASSERT_TRUE(waitUntil([&] { return changesBack() != nullptr; }));
        state.openGate(*project, *change);
        // The placeholder once the forge's answer is in, with its way to try again.
        const auto failed = [&]() -> QWidget* {
            auto* shown = window->findChild<GatePlaceholder*>();
            return shown && shown->tryAgainButton() ? shown : nullptr;
        };
        ASSERT_TRUE(waitUntil([&] { return placeholder ? failed() != nullptr : gate() != nullptr; }));

        QWidget* shown = placeholder ? failed() : gate();
        QTest::mouseClick(shown->findChild<QWidget*>(u"gateBack"_s), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !state.gate().showsGate() && changesBack() != nullptr; }));
        QTest::mouseClick(changesBack(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !state.showsGateOrChanges(); }));
        EXPECT_EQ(state.place().openProjectID(), project->id());
        EXPECT_TRUE(waitUntil([&] { return window->findChild<ProjectDetailView*>() != nullptr; }));
    }
}

namespace {

// The code section has linked a clone of acme/shop. The clone is on the
// change's head branch, one commit past what the forge has, and its main is
// one commit behind origin's.
class GateSectionCloneTest : public GateSectionTest {
protected:
    void SetUp() override
    {
        GateSectionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OriginClone::make(git);
        // The clone's origin names the forge; git is sent to origin.git.
        const QString address = u"https://git.example.test/acme/shop.git"_s;
        git.git(u"clone"_s, {u"remote"_s, u"set-url"_s, u"origin"_s, address});
        git.git(u"clone"_s, {u"config"_s, u"url."_s + git.path(u"origin.git"_s) + u".insteadOf"_s, address});
        change->setHeadRefOid(OriginClone::pushBranch(git, u"fix-login"_s, 1).pushed);
        originMain = OriginClone::advanceMain(git);
        const QString shop = git.path(u"clone"_s);
        defaults.setData(
            DefaultsKeys::codeRepos,
            CodeRepoLink::encodeList(
                {{.id = QUuid::createUuid(), .name = u"shop"_s, .path = shop, .bookmark = shop.toUtf8()}}));
    }

    MergeBar* mergeBar() const { return window->findChild<MergeBar*>(); }

    GitFixture git;
    QString originMain;
};

} // namespace

TEST_F(GateSectionCloneTest, AConflictingChangeWithLocalCommitsOffersTheirPush)
{
    change->setMergeable(MergeableState::conflicting);
    ASSERT_TRUE(context->save());
    window->state().openGate(*project, *change);
    ASSERT_TRUE(waitUntil([&] { return mergeBar() && mergeBar()->pushButton()->isVisibleTo(mergeBar()); }));
    EXPECT_EQ(mergeBar()->shown().title, u"Push  \u21911"_s);
}

TEST_F(GateSectionCloneTest, AMergeBringsTheLocalBaseBranchUpToDate)
{
    forges->github.answerOperation(u"mergePullRequest"_s,
                                   R"({"data":{"mergePullRequest":{"pullRequest":{"merged":true,)"
                                   R"("mergeCommit":{"oid":"9f8e7d6c5b4a39281706f5e4d3c2b1a098765432"}}}}})");
    ASSERT_TRUE(context->save());
    window->state().openGate(*project, *change);
    ASSERT_TRUE(waitUntil([&] { return gate() != nullptr && gate()->state().files().size() == 2; }));
    QTest::keyClick(gate(), Qt::Key_Space);
    QTest::keyClick(gate(), Qt::Key_Space);
    ASSERT_TRUE(gate()->state().rules().canMerge());
    QTest::keyClick(gate(), Qt::Key_Return, Qt::ControlModifier);

    ASSERT_TRUE(waitUntil([&] {
        return wide.readStatus() == u"Merged as 9f8e7d6. main on this computer is up to date."_s;
    })) << wide.readStatus().value_or(u"no status"_s).toStdString();
    EXPECT_EQ(git.git(u"clone"_s, {u"rev-parse"_s, u"main"_s}), originMain);
}
