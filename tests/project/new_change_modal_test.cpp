#include "project_screen_fixture.h"

#include "model/remote_source.h"
#include "project/branch_row.h"
#include "project/new_change_modal.h"
#include "project/new_change_state.h"
#include "support/wait_until.h"
#include "ui/accent_button.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

BranchSummary branch(const char* name, bool isDefault = false, const char* subject = "")
{
    return BranchSummary{QString::fromLatin1(name), isDefault, QStringLiteral("0123456789abcdef"),
                         QString::fromLatin1(subject), std::nullopt};
}

AppState::LocalBranch localBranch(const char* name, qint64 uncommitted = 0)
{
    return AppState::LocalBranch{QString::fromLatin1(name), QUrl::fromLocalFile(QStringLiteral("/tmp/checkout")),
                                 uncommitted};
}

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
    state.load({branch("feature/a"), branch("develop", true), branch("fix")});
    EXPECT_EQ(state.base(), QStringLiteral("develop"));
    EXPECT_EQ(state.hint(), QStringLiteral("Pick a branch"));
    EXPECT_EQ(state.buttonLabel(), QStringLiteral("Open merge request"));
    EXPECT_FALSE(state.canOpen());
    EXPECT_EQ(names(state.fromOffer()), (QStringList{"feature/a", "fix"}));
    EXPECT_EQ(names(state.intoOffer()), (QStringList{"feature/a", "develop", "fix"}));
}

TEST(NewChangeStateTest, ALocalBranchNotYetPushedLeadsAndIsPushedFirst)
{
    NewChangeState state(NewChangeState::Kind::pullRequest, localBranch("fix-login_page", 3));
    state.load({branch("trunk")}, QString());
    EXPECT_EQ(state.base(), QStringLiteral("main"));
    EXPECT_EQ(names(state.fromOffer()), (QStringList{"fix-login_page", "trunk"}));
    ASSERT_TRUE(state.head());
    EXPECT_EQ(state.title(), QStringLiteral("Fix login page"));
    EXPECT_EQ(state.buttonLabel(), QStringLiteral("Push and Open pull request"));
    EXPECT_EQ(state.hint(), QStringLiteral("fix-login_page → main"));
    EXPECT_TRUE(state.canOpen());
    EXPECT_EQ(*state.uncommittedNote(),
              QStringLiteral("3 files have changes that aren't committed, and won't be in the pull request. Commit "
                             "them first — or ask Claude to — if they belong in it."));
    state.setOpening(true);
    EXPECT_EQ(state.buttonLabel(), QStringLiteral("Pushing and opening…"));
    EXPECT_FALSE(state.canOpen());
    state.setArriving(NewChangeState::Arriving{42, QStringLiteral("PR_42")});
    EXPECT_EQ(state.buttonLabel(), QStringLiteral("Opening #42…"));
}

TEST(NewChangeStateTest, TheDefaultBranchIsNeverPickedAsTheSourceAndATypedTitleStays)
{
    NewChangeState state(NewChangeState::Kind::pullRequest, localBranch("main", 1));
    state.load({branch("main", true), branch("feature/x", false, "Add the x"), branch("feature/y")});
    EXPECT_FALSE(state.head());
    EXPECT_EQ(*state.uncommittedNote(), QStringLiteral("1 file has changes that aren't committed, and won't be in the "
                                                       "pull request. Commit them first — or ask Claude to — if they "
                                                       "belong in it."));
    state.pickHead(branch("feature/x", false, "Add the x"));
    EXPECT_EQ(state.title(), QStringLiteral("Add the x"));
    state.pickHead(branch("feature/y"));
    EXPECT_EQ(state.title(), QStringLiteral("Y"));
    state.setTitle(QStringLiteral("   "));
    EXPECT_FALSE(state.canOpen());
    state.setTitle(QStringLiteral("My own words"));
    state.pickHead(branch("feature/x", false, "Add the x"));
    EXPECT_EQ(state.title(), QStringLiteral("My own words"));

    state.pickBase(branch("feature/x"));
    EXPECT_EQ(state.hint(), QStringLiteral("A branch cannot merge into itself"));
    EXPECT_FALSE(state.canOpen());
    EXPECT_FALSE(state.isChoosingBase());
}

class NewChangeModalTest : public ProjectScreenTest {
protected:
    NewChangeModal* makeModal(std::optional<AppState::LocalBranch> local = std::nullopt, bool gitlab = false)
    {
        Project* project = makeProject(QStringLiteral("Harbor"));
        project->setRemote(
            context->insert(ModelObject::make<RemoteSource>(QStringLiteral("harbor"), QStringLiteral("lights"),
                                                            QString(), gitlab ? Provider::gitlab : Provider::github)));
        state.setOpeningChangeProjectID(project->id());
        state.setOpeningChangeBranch(local);
        auto* modal = new NewChangeModal(state, *context, project->id(), local, &host);
        host.show();
        modal->show();
        QCoreApplication::processEvents();
        return modal;
    }

    static QList<BranchRow*> rows(NewChangeModal& modal, const char* list)
    {
        QList<BranchRow*> shown;
        for (BranchRow* row : modal.findChild<QWidget*>(QString::fromLatin1(list))->findChildren<BranchRow*>())
            if (!row->isHidden())
                shown.append(row);
        return shown;
    }
};

TEST_F(NewChangeModalTest, UntilTheForgeIsThereTheModalSaysSoAndCancelCloses)
{
    NewChangeModal* modal = makeModal(std::nullopt, true);
    EXPECT_EQ(modal->title(), QStringLiteral("Harbor"));
    EXPECT_TRUE(modal->noteText().contains(QStringLiteral("not built")));
    EXPECT_EQ(modal->footerText(), QStringLiteral("Pick a branch"));
    EXPECT_EQ(modal->openButton()->title(), QStringLiteral("Open merge request"));
    EXPECT_FALSE(modal->openButton()->isEnabled());
    QTest::mouseClick(modal->findChild<QWidget*>(QStringLiteral("changeCancel")), Qt::LeftButton);
    EXPECT_FALSE(state.openingChangeProjectID());
}

TEST_F(NewChangeModalTest, PickingBranchesMovesTheSelectionAndTheIntoListFoldsAgain)
{
    NewChangeModal* modal = makeModal();
    modal->state().load({branch("main", true), branch("feature/x"), branch("feature/y", false, "Y things")});
    ASSERT_TRUE(waitUntil([&] { return rows(*modal, "fromList").size() == 2; }));
    EXPECT_TRUE(modal->noteText().isEmpty());
    QTest::mouseClick(rows(*modal, "fromList")[1], Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return rows(*modal, "fromList").value(1) && rows(*modal, "fromList")[1]->isSelected(); }));
    EXPECT_EQ(modal->findChild<QLineEdit*>(QStringLiteral("changeTitle"))->text(), QStringLiteral("Y things"));
    EXPECT_EQ(modal->footerText(), QStringLiteral("feature/y → main"));
    EXPECT_TRUE(modal->openButton()->isEnabled());

    QTest::mouseClick(modal->findChild<QWidget*>(QStringLiteral("intoChip")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return rows(*modal, "intoList").size() == 2; }));
    EXPECT_EQ(rows(*modal, "intoList")[0]->branch().name, QStringLiteral("main"));
    EXPECT_TRUE(rows(*modal, "intoList")[0]->isSelected());
    QTest::mouseClick(rows(*modal, "intoList")[1], Qt::LeftButton);
    EXPECT_EQ(modal->state().base(), QStringLiteral("feature/x"));
    EXPECT_FALSE(modal->findChild<QWidget*>(QStringLiteral("intoList"))->isVisible());

    QSignalSpy opens(modal, &NewChangeModal::openRequested);
    QTest::mouseClick(modal->openButton(), Qt::LeftButton);
    EXPECT_EQ(opens.count(), 1);

    modal->state().setProblem(QStringLiteral("git push failed."));
    EXPECT_EQ(modal->footerText(), QStringLiteral("git push failed."));

    // An opened change being read in takes the place of the form.
    modal->state().setArriving(NewChangeState::Arriving{42, QStringLiteral("PR_42")});
    EXPECT_EQ(modal->noteText(),
              QStringLiteral("#42 is open on GitHub. Reading it in — it opens for review as soon as it arrives."));
    EXPECT_EQ(modal->openButton()->title(), QStringLiteral("Opening #42…"));
    EXPECT_FALSE(modal->openButton()->isEnabled());
}

TEST_F(NewChangeModalTest, ARepositoryWithOnlyTheIntoBranchSaysSo)
{
    NewChangeModal* modal = makeModal();
    modal->state().load({branch("main", true)});
    EXPECT_EQ(modal->noteText(), QStringLiteral("Only main is on the remote. Push a branch and this will find it."));
    EXPECT_FALSE(modal->openButton()->isEnabled());
    EXPECT_EQ(modal->footerText(), QStringLiteral("Pick a branch"));
}

} // namespace
