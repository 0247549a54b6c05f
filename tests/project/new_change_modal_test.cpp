#include "forge_modal_fixture.h"

#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "project/branch_row.h"
#include "project/new_change_modal.h"
#include "project/new_change_opening.h"
#include "project/new_change_state.h"
#include "support/git_fixture.h"
#include "support/wait_until.h"
#include "ui/accent_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

namespace {

// Branches made here differ only in name, default flag and subject. An empty subject matters: the
// title then has to come from the branch name.
BranchSummary branch(const char* name, bool isDefault = false, const char* subject = "")
{
    return BranchSummary{QString::fromLatin1(name), isDefault, QStringLiteral("0123456789abcdef"),
                         QString::fromLatin1(subject), std::nullopt};
}

// The state tests create no directory at this path; it merely fills the field. A count above zero
// is what brings up the note about uncommitted files.
BranchModals::LocalBranch localBranch(const char* name, qint64 uncommitted = 0)
{
    return BranchModals::LocalBranch{QString::fromLatin1(name), QUrl::fromLocalFile(QStringLiteral("/tmp/checkout")),
                                     uncommitted};
}

// Keeps the order of the offer, so comparing the result with a list checks the order as well as
// the members.
QStringList names(const QList<BranchSummary>& branches)
{
    QStringList out;
    for (const BranchSummary& one : branches)
        out.append(one.name);
    return out;
}

TEST(NewChangeStateTest, WithoutALocalBranchNothingIsPickedAndTheDefaultIsInto)
{
    NewChangeState state(NewChangeState::Kind::mergeRequest, std::nullopt);
    // "develop" stands second in the list and still becomes the base, because it carries the
    // default flag.
    state.load({branch("feature/a"), branch("develop", true), branch("fix")});
    EXPECT_EQ(state.base(), QStringLiteral("develop"));
    EXPECT_EQ(state.hint(), QStringLiteral("Pick a branch"));
    EXPECT_EQ(state.buttonLabel(), QStringLiteral("Open merge request"));
    EXPECT_FALSE(state.canOpen());
    // The FROM offer leaves out develop, the base here, while the INTO offer keeps all three. Both
    // keep the order in which the branches were loaded.
    EXPECT_EQ(names(state.fromOffer()), (QStringList{"feature/a", "fix"}));
    EXPECT_EQ(names(state.intoOffer()), (QStringList{"feature/a", "develop", "fix"}));
}

TEST(NewChangeStateTest, ALocalBranchNotYetPushedLeadsAndIsPushedFirst)
{
    NewChangeState state(NewChangeState::Kind::pullRequest, localBranch("fix-login_page", 3));
    // No loaded branch is flagged as the default, and the base still comes out as "main", a name
    // this list does not contain.
    state.load({branch("trunk")}, QString());
    EXPECT_EQ(state.base(), QStringLiteral("main"));
    // The local branch is missing from the loaded list, so it is put in front of it and becomes
    // the head without a pick. That absence is also why the button label says "Push and".
    EXPECT_EQ(names(state.fromOffer()), (QStringList{"fix-login_page", "trunk"}));
    ASSERT_TRUE(state.head());
    // Without a commit subject the title is built from the name: "fix-login_page" loses its hyphen
    // and underscore to spaces and gains a capital.
    EXPECT_EQ(state.title(), QStringLiteral("Fix login page"));
    EXPECT_EQ(state.buttonLabel(), QStringLiteral("Push and Open pull request"));
    EXPECT_EQ(state.hint(), QStringLiteral("fix-login_page → main"));
    EXPECT_TRUE(state.canOpen());
    // The note is a warning and blocks nothing: canOpen() was true just above with the same three
    // files uncommitted.
    EXPECT_EQ(*state.uncommittedNote(),
              QStringLiteral("3 files have changes that aren't committed, and won't be in the pull request. Commit "
                             "them first — or ask Claude to — if they belong in it."));
    // While the open is under way canOpen() turns false, which keeps a second click from starting
    // another one.
    state.setOpening(true);
    EXPECT_EQ(state.buttonLabel(), QStringLiteral("Pushing and opening…"));
    EXPECT_FALSE(state.canOpen());
    // Once the forge has given a number, the label names it and replaces the pushing text,
    // although the opening flag is still set.
    state.setArriving(NewChangeState::Arriving{42, QStringLiteral("PR_42")});
    EXPECT_EQ(state.buttonLabel(), QStringLiteral("Opening #42…"));
}

TEST(NewChangeStateTest, TheDefaultBranchIsNeverPickedAsTheSourceAndATypedTitleStays)
{
    // The checkout is on the default branch itself, so load() must not take it as the head. The
    // uncommitted note still appears, here in its singular form for one file.
    NewChangeState state(NewChangeState::Kind::pullRequest, localBranch("main", 1));
    state.load({branch("main", true), branch("feature/x", false, "Add the x"), branch("feature/y")});
    EXPECT_FALSE(state.head());
    EXPECT_EQ(*state.uncommittedNote(), QStringLiteral("1 file has changes that aren't committed, and won't be in the "
                                                       "pull request. Commit them first — or ask Claude to — if they "
                                                       "belong in it."));
    // A pick with a subject takes the subject as title. The next pick has none and falls back on
    // the last part of its name: "feature/y" gives "Y".
    state.pickHead(branch("feature/x", false, "Add the x"));
    EXPECT_EQ(state.title(), QStringLiteral("Add the x"));
    state.pickHead(branch("feature/y"));
    EXPECT_EQ(state.title(), QStringLiteral("Y"));
    // Head and base are both valid at this point, so the blank title alone is what blocks opening.
    state.setTitle(QStringLiteral("   "));
    EXPECT_FALSE(state.canOpen());
    // Once the title has been set by hand, picking another head leaves it alone; otherwise "Add
    // the x" would replace it two lines down.
    state.setTitle(QStringLiteral("My own words"));
    state.pickHead(branch("feature/x", false, "Add the x"));
    EXPECT_EQ(state.title(), QStringLiteral("My own words"));

    // The head is feature/x from the last pick, so this makes both ends the same branch. The hint
    // then gives the reason instead of the usual "head → base", and the pick also ends the
    // choosing of a base.
    state.pickBase(branch("feature/x"));
    EXPECT_EQ(state.hint(), QStringLiteral("A branch cannot merge into itself"));
    EXPECT_FALSE(state.canOpen());
    EXPECT_FALSE(state.isChoosingBase());
}

// The modal on a GitLab project "octo/tide" of the stand-in, opened from a
// local branch of a real checkout whose origin is a bare repository beside it.
class NewChangeModalTest : public ForgeModalTest {
protected:
    // The project has to be added before setBranches(), which looks it up by its path. Its number
    // 77 is the one makeModal() links the project with. feature/y is listed last but has the
    // newest date, so its place at the top of the FROM list shows that the modal sorts.
    NewChangeModalTest()
    {
        forges.gitlab.addProject({.record = GitLabStandIn::projectRecord(77, QStringLiteral("octo/tide"))});
        setBranches({{"feature/x", "", "2026-03-02T00:00:00.000Z"},
                     {"main", "Start", "2026-03-01T00:00:00.000Z"},
                     {"feature/y", "Y things", "2026-03-03T00:00:00.000Z"}});
    }

    struct Listed {
        const char* name;
        const char* subject;
        const char* date;
    };
    // The stand-in's branches; "main" is the default.
    void setBranches(const QList<Listed>& branches)
    {
        // The default flag is worked out from the name, so a list without "main" would have no
        // default. Appending the branch name gives each commit a different id.
        QJsonArray listed;
        for (const Listed& branch : branches)
            listed.append(QJsonObject{{"name", branch.name},
                                      {"default", QLatin1String(branch.name) == u"main"},
                                      {"commit", GitLabStandIn::commit(QStringLiteral("c0ffee0123") + branch.name,
                                                                       branch.subject, branch.date)}});
        // Replaces the whole list, so a later call drops the three branches the constructor set.
        forges.gitlab.project(QStringLiteral("octo/tide")).branches = listed;
    }

    // `project` stays null until this or the test itself sets it, so a test that adds tasks to the
    // project calls this first.
    NewChangeModal* makeModal(std::optional<BranchModals::LocalBranch> local = std::nullopt)
    {
        project = linkedProject(QStringLiteral("Harbor"), QStringLiteral("octo"), QStringLiteral("tide"),
                                Provider::gitlab, QStringLiteral("77"));
        return show(local);
    }
    // Puts the window state as it is while the modal is open, so that a test can tell from the
    // cleared ids that the modal has closed. The host has to be shown too, since Qt counts a child
    // as visible only when its parents are.
    NewChangeModal* show(std::optional<BranchModals::LocalBranch> local)
    {
        state.branchModals().setOpeningChangeProjectID(project->id());
        state.branchModals().setOpeningChangeBranch(local);
        auto* modal = new NewChangeModal(state, *context, project->id(), local, services, &host);
        host.show();
        modal->show();
        return modal;
    }
    // False for a failed read as well as for one still running, so waiting on this runs into the
    // timeout when the read fails.
    static bool loaded(NewChangeModal& modal)
    {
        return std::holds_alternative<NewChangeState::Loaded>(modal.state().phase());
    }

    // A checkout on "fix-login" one commit ahead of main, with `origin` as
    // its remote.
    BranchModals::LocalBranch checkout(const QString& origin)
    {
        git.init(QStringLiteral("work"));
        git.write(QStringLiteral("work/README"), "tide\n");
        git.commit(QStringLiteral("work"), QStringLiteral("Start"));
        // Branching off after the first commit is what puts fix-login exactly one commit ahead.
        git.git(QStringLiteral("work"), {QStringLiteral("switch"), QStringLiteral("-c"), QStringLiteral("fix-login")});
        git.write(QStringLiteral("work/login.c"), "int ok;\n");
        git.commit(QStringLiteral("work"), QStringLiteral("Fix the login page"));
        git.git(QStringLiteral("work"),
                {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin});
        // The 2 is simply stated to the modal; both files written above were committed, so the
        // count does not come from git.
        return BranchModals::LocalBranch{QStringLiteral("fix-login"), QUrl::fromLocalFile(git.path(u"work"_qs)), 2};
    }
    // A bare repository has no branch checked out in a working tree, so a push can update its
    // branches freely.
    QString bareOrigin()
    {
        git.git(git.root(), {QStringLiteral("init"), QStringLiteral("--bare"), QStringLiteral("origin.git")});
        return git.path(QStringLiteral("origin.git"));
    }
    // Returns a copy taken at the time of the call, so it has to be called again to see a merge
    // request opened since.
    QJsonArray mergeRequests() { return forges.gitlab.project(QStringLiteral("octo/tide")).mergeRequests; }

    // Collects the rows of one list that are not hidden; `list` must be the object name of an
    // existing child. Callers ask again after a click instead of keeping the pointers, because the
    // list may have been rebuilt.
    static QList<BranchRow*> rows(NewChangeModal& modal, const char* list)
    {
        QList<BranchRow*> shown;
        for (BranchRow* row : modal.findChild<QWidget*>(QString::fromLatin1(list))->findChildren<BranchRow*>())
            if (!row->isHidden())
                shown.append(row);
        return shown;
    }

    // Clicks the FROM row of that branch once the list shows it.
    static void pickFrom(NewChangeModal& modal, const QString& name)
    {
        // Looks the row up afresh on every call, so the poll below and the click after it do not
        // hold on to a row from an earlier build of the list.
        const auto row = [&]() -> BranchRow* {
            for (BranchRow* row : rows(modal, "fromList"))
                if (row->branch().name == name)
                    return row;
            return nullptr;
        };
        // A failed ASSERT returns from this helper alone; the calling test carries on with its
        // next line.
        ASSERT_TRUE(waitUntil([&] { return row() != nullptr; }));
        QTest::mouseClick(row(), Qt::LeftButton);
        // Runs what the click has queued, so the caller can check the button straight away.
        QCoreApplication::processEvents();
    }

    GitFixture git;
    Project* project = nullptr;
    // Handed to the modal when it is made, so a test that changes a service has to do so before
    // calling makeModal() or show().
    NewChangeFlow::Services services = forges.changeServices();
};

TEST_F(NewChangeModalTest, AProjectWithoutARepositorySaysWhyAndCancelCloses)
{
    // Uses makeProject() instead of makeModal(), so there is no remote. With no provider to go by,
    // the button uses the pull request wording.
    project = makeProject(QStringLiteral("Harbor"));
    NewChangeModal* modal = show(std::nullopt);
    EXPECT_EQ(modal->title(), QStringLiteral("Harbor"));
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<NewChangeState::Failed>(modal->state().phase()); }));
    EXPECT_EQ(modal->noteText(), QStringLiteral("No repo attached to this project"));
    EXPECT_EQ(modal->footerText(), QStringLiteral("Pick a branch"));
    EXPECT_EQ(modal->openButton()->title(), QStringLiteral("Open pull request"));
    EXPECT_FALSE(modal->openButton()->isEnabled());
    // Closing is read from the cleared project id, not from the modal widget.
    QTest::mouseClick(modal->findChild<QWidget*>(QStringLiteral("changeCancel")), Qt::LeftButton);
    EXPECT_FALSE(state.branchModals().openingChangeProjectID());
}

TEST_F(NewChangeModalTest, PickingBranchesMovesTheSelectionAndTheIntoListFoldsAgain)
{
    NewChangeModal* modal = makeModal();
    // No event has run since the modal was shown, so the read cannot have been answered yet.
    EXPECT_EQ(modal->noteText(), QStringLiteral("Reading the branches…"));
    // Three branches less main, the base, leave two rows.
    ASSERT_TRUE(waitUntil([&] { return rows(*modal, "fromList").size() == 2; }));
    EXPECT_TRUE(modal->noteText().isEmpty());
    EXPECT_EQ(rows(*modal, "fromList")[0]->branch().name, QStringLiteral("feature/y"));
    QTest::mouseClick(rows(*modal, "fromList")[0], Qt::LeftButton);
    // value(0) gives a null pointer for an empty list, which keeps the poll from indexing into a
    // list that is being rebuilt.
    ASSERT_TRUE(
        waitUntil([&] { return rows(*modal, "fromList").value(0) && rows(*modal, "fromList")[0]->isSelected(); }));
    EXPECT_EQ(modal->findChild<QLineEdit*>(QStringLiteral("changeTitle"))->text(), QStringLiteral("Y things"));
    EXPECT_EQ(modal->footerText(), QStringLiteral("feature/y → main"));
    EXPECT_EQ(modal->openButton()->title(), QStringLiteral("Open merge request"));
    EXPECT_TRUE(modal->openButton()->isEnabled());

    QTest::mouseClick(modal->findChild<QWidget*>(QStringLiteral("intoChip")), Qt::LeftButton);
    // Now feature/y is the head and is left out, so the INTO list holds feature/x and main. main
    // has the oldest date and comes second.
    ASSERT_TRUE(waitUntil([&] { return rows(*modal, "intoList").size() == 2; }));
    EXPECT_EQ(rows(*modal, "intoList")[1]->branch().name, QStringLiteral("main"));
    EXPECT_TRUE(rows(*modal, "intoList")[1]->isSelected());
    QTest::mouseClick(rows(*modal, "intoList")[0], Qt::LeftButton);
    // Picking a base takes effect at once and folds the list, without another click on the chip.
    EXPECT_EQ(modal->state().base(), QStringLiteral("feature/x"));
    EXPECT_FALSE(modal->findChild<QWidget*>(QStringLiteral("intoList"))->isVisible());
}

// The modal holds the keyboard while it reads the branches, so Escape works at
// once, and hands it to the title field as soon as the form shows: what is
// typed then lands there.
TEST_F(NewChangeModalTest, TheTitleFieldTakesTheKeyboardOnceTheBranchesAreReadAndEscapeCloses)
{
    NewChangeModal* modal = makeModal();
    // Qt reports no focus widget until one of the application's windows is active, so the focus
    // checks below depend on this wait.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    auto* title = modal->findChild<QLineEdit*>(QStringLiteral("changeTitle"));
    // The branches may already have been read while the window was becoming active, so either
    // holder of the focus is right here; the wait that follows settles on the field.
    ASSERT_TRUE(QApplication::focusWidget() == modal || QApplication::focusWidget() == title);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == title; }));
    QTest::keyClicks(title, QStringLiteral("Fix the tide"));
    EXPECT_EQ(title->text(), QStringLiteral("Fix the tide"));
    // The key goes to the field, not the modal, so this also shows that the line edit does not
    // swallow Escape.
    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_FALSE(state.branchModals().openingChangeProjectID());
}

TEST_F(NewChangeModalTest, ARepositoryWithOnlyTheIntoBranchSaysSo)
{
    // Has to come before makeModal(), and replaces the constructor's three branches with main
    // alone.
    setBranches({{"main", "Start", "2026-03-01T00:00:00.000Z"}});
    NewChangeModal* modal = makeModal();
    // Having nothing to offer counts as a successful read: the phase is Loaded, and the note
    // explains the empty list.
    ASSERT_TRUE(waitUntil([&] { return loaded(*modal); }));
    EXPECT_EQ(modal->noteText(), QStringLiteral("Only main is on the remote. Push a branch and this will find it."));
    EXPECT_FALSE(modal->openButton()->isEnabled());
    EXPECT_EQ(modal->footerText(), QStringLiteral("Pick a branch"));
}

TEST_F(NewChangeModalTest, ALocalBranchIsPushedOpenedReadInAndOpensForReview)
{
    const QString origin = bareOrigin();
    NewChangeModal* modal = makeModal(checkout(origin));
    ASSERT_TRUE(waitUntil([&] { return loaded(*modal); }));
    ASSERT_TRUE(modal->state().head());
    // The rows follow the loaded state once the list is rebuilt.
    ASSERT_TRUE(waitUntil([&] { return !rows(*modal, "fromList").isEmpty(); }));
    EXPECT_EQ(rows(*modal, "fromList")[0]->branch().name, QStringLiteral("fix-login"));
    // The title is the subject of the checkout's last commit. The branch name would have given
    // "Fix login".
    EXPECT_EQ(modal->state().title(), QStringLiteral("Fix the login page"));
    EXPECT_EQ(modal->openButton()->title(), QStringLiteral("Push and Open merge request"));
    modal->state().setSummary(QStringLiteral("Closes the gap."));

    // The label has changed by the time the click returns, before git or the forge has answered.
    QTest::mouseClick(modal->openButton(), Qt::LeftButton);
    EXPECT_EQ(modal->openButton()->title(), QStringLiteral("Pushing and opening…"));
    // The gate is set at the end of the chain, so this one wait covers the push, the request to
    // the forge and reading the new change in.
    ASSERT_TRUE(waitUntil([&] { return state.gate().gateProjectID().has_value(); }));

    // Equal hashes show that the commit in the bare repository is the checkout's HEAD, not merely
    // that a branch of that name exists there.
    EXPECT_EQ(git.git(origin, {QStringLiteral("rev-parse"), QStringLiteral("refs/heads/fix-login")}),
              git.git(QStringLiteral("work"), {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}));
    ASSERT_EQ(mergeRequests().size(), 1);
    const QJsonObject opened = mergeRequests()[0].toObject();
    EXPECT_EQ(opened["source_branch"].toString(), QStringLiteral("fix-login"));
    EXPECT_EQ(opened["target_branch"].toString(), QStringLiteral("main"));
    EXPECT_EQ(opened["title"].toString(), QStringLiteral("Fix the login page"));
    EXPECT_EQ(opened["description"].toString(), QStringLiteral("Closes the gap."));

    // The gate must point at the change that was read into the project, and the ids that kept the
    // modal open must be cleared with it.
    EXPECT_EQ(state.gate().gateProjectID(), project->id());
    ASSERT_EQ(project->livePullRequests().size(), 1);
    EXPECT_EQ(state.gate().gatePullRequestNodeID(), project->livePullRequests()[0]->nodeID());
    EXPECT_FALSE(state.branchModals().openingChangeProjectID());
    EXPECT_FALSE(state.branchModals().openingChangeBranch());
}

TEST_F(NewChangeModalTest, AFailedPushShowsGitsWordsAndSendsNothing)
{
    // Nothing is created at this path, so the push fails and the open stops before a request
    // reaches the forge.
    NewChangeModal* modal = makeModal(checkout(git.path(QStringLiteral("nowhere.git"))));
    ASSERT_TRUE(waitUntil([&] { return loaded(*modal); }));
    QTest::mouseClick(modal->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return modal->state().problem().has_value(); }));
    EXPECT_TRUE(modal->footerText().startsWith(QStringLiteral("git push failed"))) << modal->footerText().toStdString();
    // The button comes back with its first label and the project id stays set, so the form remains
    // open for another try.
    EXPECT_TRUE(modal->openButton()->isEnabled());
    EXPECT_EQ(modal->openButton()->title(), QStringLiteral("Push and Open merge request"));
    EXPECT_TRUE(mergeRequests().isEmpty());
    EXPECT_TRUE(state.branchModals().openingChangeProjectID());
}

TEST_F(NewChangeModalTest, AChangeTheForgeRefusesShowsItsReplyAndKeepsTheForm)
{
    forges.gitlab.project(QStringLiteral("octo/tide"))
        .mergeRequests.append(GitLabStandIn::mergeRequest(1, QStringLiteral("opened"), u"feature/y"_qs));
    NewChangeModal* modal = makeModal();
    pickFrom(*modal, QStringLiteral("feature/y"));
    QTest::mouseClick(modal->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return modal->state().problem().has_value(); }));
    EXPECT_TRUE(modal->footerText().contains(u"409"_qs)) << modal->footerText().toStdString();
    EXPECT_TRUE(modal->openButton()->isEnabled());
    EXPECT_EQ(modal->state().title(), QStringLiteral("Y things"));
    EXPECT_TRUE(state.branchModals().openingChangeProjectID());
    EXPECT_FALSE(state.gate().gateProjectID());
}

TEST_F(NewChangeModalTest, ClosingTheModalBeforeTheForgeAnswersOpensNothingInTheWindow)
{
    struct Case {
        const char* name;
        const char* branch;
        // The window opens the modal for the project again meanwhile.
        bool reopened;
    };
    // The cases use different source branches because the first leaves an open merge request for
    // feature/y behind, and a second one from there would be refused.
    const Case cases[] = {{"closed", "feature/y", false}, {"closed and opened again", "feature/x", true}};
    project = linkedProject(QStringLiteral("Harbor"), QStringLiteral("octo"), QStringLiteral("tide"), Provider::gitlab,
                            QStringLiteral("77"));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NewChangeModal* modal = show(std::nullopt);
        pickFrom(*modal, QString::fromLatin1(row.branch));
        ASSERT_TRUE(modal->openButton()->isEnabled());
        QTest::mouseClick(modal->openButton(), Qt::LeftButton);
        // Escape closes the modal while the request is on its way.
        QTest::keyClick(modal, Qt::Key_Escape);
        EXPECT_FALSE(state.branchModals().openingChangeProjectID());
        // The request is still on its way when the modal is destroyed. What carries it on is the
        // NewChangeOpening found below as a child of `state`, so it must not reach back into the
        // modal.
        delete modal;
        if (row.reopened)
            state.branchModals().setOpeningChangeProjectID(project->id());

        // The change is opened on the forge all the same and the status line
        // says so; the open ends there, without reading it in for the window.
        const QString opened = QStringLiteral("Opened !%1.").arg(mergeRequests().size() + 1);
        // The number expected is one more than the merge requests so far: !1 in the first round
        // and !2 in the second.
        ASSERT_TRUE(waitUntil([&] { return wide.readStatus() == opened; }));
        // Waiting until the opening object is gone gives the checks below their force; before
        // that, the window could still change.
        ASSERT_TRUE(waitUntil([&] { return state.findChild<NewChangeOpening*>() == nullptr; }));
        EXPECT_FALSE(state.gate().gateProjectID());
        // In the second case the id belongs to the reopened modal, and the old opening must leave
        // it set when it ends.
        EXPECT_EQ(state.branchModals().openingChangeProjectID().has_value(), row.reopened);
        EXPECT_TRUE(project->livePullRequests().isEmpty());
        state.branchModals().setOpeningChangeProjectID(std::nullopt);
    }
    EXPECT_EQ(mergeRequests().size(), 2);
}

TEST_F(NewChangeModalTest, ADraftFromARemoteBranchClosesTheIssueOfTheBranchesTask)
{
    NewChangeModal* modal = makeModal();
    // The task is tied to the change by its branch name alone; its issue reference is what ends up
    // in the description.
    ProjectTask* task = makeTask(project, QStringLiteral("Y things"), TaskColumn::doing);
    task->setBranchName(QStringLiteral("feature/y"));
    task->setIssueRef(QStringLiteral("#12"));
    pickFrom(*modal, QStringLiteral("feature/y"));
    EXPECT_EQ(modal->openButton()->title(), QStringLiteral("Open merge request"));
    auto* draft = modal->findChild<QCheckBox*>(QStringLiteral("changeDraft"));
    // Clicks near the left edge, on the box itself, because a click in the middle of a wide check
    // box can miss the part that reacts.
    QTest::mouseClick(draft, Qt::LeftButton, {}, QPoint(6, draft->height() / 2));
    ASSERT_TRUE(modal->state().asDraft());

    QTest::mouseClick(modal->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return state.gate().gateProjectID().has_value(); }));
    ASSERT_EQ(mergeRequests().size(), 1);
    const QJsonObject opened = mergeRequests()[0].toObject();
    // GitLab marks a draft by the "Draft: " prefix in the title, so the flag shows up there and
    // not in a field of its own.
    EXPECT_EQ(opened["title"].toString(), QStringLiteral("Draft: Y things"));
    EXPECT_EQ(opened["source_branch"].toString(), QStringLiteral("feature/y"));
    // No summary was given, so the closing line is the whole description.
    EXPECT_EQ(opened["description"].toString(), QStringLiteral("Closes #12"));
}

TEST_F(NewChangeModalTest, AChangeNoneOfTheSixReadsFindsClosesTheModalAndAsksForAnotherRead)
{
    // Set before the modal is made. The reads still number six without the configured delays, as
    // the count at the end shows.
    services.readInDelays = {};
    // The forge opens !5 but lists no open merge request on any read after.
    const QByteArray requests = "/projects/octo%2Ftide/merge_requests";
    // Answers for a path are used in the order they are queued, whatever the method: the 201 goes
    // to the POST that opens the change, and the six empty lists go to the reads after it.
    // Queueing them the other way round would break the open.
    forges.gitlab.answerPath(
        requests, LoopbackHttpServer::Answer::json(
                      201, QJsonDocument(GitLabStandIn::mergeRequest(5, QStringLiteral("opened"), u"feature/y"_qs))
                               .toJson(QJsonDocument::Compact)));
    for (int read = 0; read < 6; ++read)
        forges.gitlab.answerPath(requests, LoopbackHttpServer::Answer::json(200, "[]"));
    NewChangeModal* modal = makeModal();
    pickFrom(*modal, QStringLiteral("feature/y"));
    QTest::mouseClick(modal->openButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return !state.branchModals().openingChangeProjectID(); }));
    EXPECT_EQ(wide.readStatus(), QStringLiteral("Opened !5 — it'll appear on the next read."));
    // The token going up to 1 is the request for another read, which can still bring in !5 later.
    EXPECT_EQ(wide.refreshToken(), 1);
    EXPECT_FALSE(state.gate().gateProjectID());
    // The comparison adds 0 or 1 per request. Checking the method keeps the POST to the same path
    // out of the count.
    qsizetype reads = 0;
    for (const LoopbackHttpServer::Request& request : forges.gitlab.requests())
        reads += request.method == "GET" && request.path() == "/api/v4" + requests;
    EXPECT_EQ(reads, 6);
}

} // namespace
