#include "project/project_screen_fixture.h"

#include "board/project_modal.h"
#include "board/project_modal_state.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "screenkit/board_text.h"
#include "stack/upgrade_report.h"
#include "support/account/stand_in_session.h"
#include "support/ready_package.h"
#include "ui/accent_button.h"
#include "ui/modal_shell.h"
#include "ui/quiet_button.h"
#include "ui/select_chip.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class ProjectModalTest : public ProjectScreenTest {
protected:
    // The form in the window's modal frame, as the modal layer shows it.
    ProjectModal* show(ProjectModal* form)
    {
        // The shell's own close request goes to the form's state, so it clears the modal state
        // just as the form's buttons do.
        auto* shell = new ModalShell(
            form->state().title(), ProjectModal::modalWidth, [form] { form->state().close(); }, &host);
        shell->setContent(form);
        host.show();
        shell->show();
        // Lets the events posted by showing the window and the shell run before a test clicks or
        // types.
        QCoreApplication::processEvents();
        return form;
    }

    ProjectModal* creating()
    {
        // Building the form does not mark the modal as open here; this line does, and the tests
        // later look for it to be cleared.
        state.modals().setCreating(BenchModals::Creating::project);
        return show(new ProjectModal(state, *context));
    }

    ProjectModal* editing(Project& project)
    {
        state.modals().setEditingProjectID(project.id());
        return show(new ProjectModal(state, *context, project));
    }

    // The first selected chip, or null when none is selected.
    static SelectChip* chosen(const QList<SelectChip*>& chips)
    {
        const auto found = std::ranges::find_if(chips, &SelectChip::isSelected);
        return found == chips.end() ? nullptr : *found;
    }

    // Gives -1 when nothing is chosen, since the null from chosen() is not in the list.
    static qsizetype chosenIndex(const QList<SelectChip*>& chips) { return chips.indexOf(chosen(chips)); }

    QList<Project*> projects() const { return context->fetch<Project>().value(); }

    // Open means that either mark is set: a creation under way, or the ID of a project being
    // edited.
    bool isOpen() const { return state.modals().creating() || state.modals().editingProjectID(); }

    // A project in the building stage with a GitHub repository attached. Nothing is saved here, so
    // callers save before they look for unsaved changes.
    Project* connected(const QString& name, const QString& owner, const QString& repo)
    {
        Project* project = makeProject(name, Stage::building);
        project->setRemote(
            context->insert(ModelObject::make<RemoteSource>(owner, repo, QString(), Provider::github)));
        return project;
    }
};

TEST_F(ProjectModalTest, AddMakesTheProjectAsTypedAndClosesTheModal)
{
    // The category made first gets the higher index, so the order of making cannot pass for the
    // sort order: index 1 comes before index 5.
    Category* later = makeCategory(QStringLiteral("Later"));
    later->setSortIndex(5);
    Category* first = makeCategory(QStringLiteral("Wood"));
    first->setSortIndex(1);
    ProjectModal* form = creating();
    EXPECT_EQ(form->state().title(), QStringLiteral("New project"));
    ASSERT_EQ(form->categoryChips().size(), 2);
    EXPECT_EQ(chosenIndex(form->categoryChips()), 0) << "the lowest sort index is chosen";
    EXPECT_EQ(form->state().category(), first);
    ASSERT_EQ(form->stageChips().size(), 4) << "no DONE while creating";
    EXPECT_EQ(chosenIndex(form->stageChips()), 0);
    EXPECT_EQ(form->deleteButton(), nullptr);
    EXPECT_EQ(form->saveButton()->title(), QStringLiteral("Add"));
    EXPECT_FALSE(form->saveButton()->isEnabled());

    QTest::keyClicks(form->nameField(), QStringLiteral("  Oak stool  "));
    QTest::keyClicks(form->detailField(), QStringLiteral("  three legs "));
    QTest::mouseClick(form->stageChips()[1], Qt::LeftButton);
    // The list is asked for again at each click, because a choice makes the chips anew and a kept
    // pointer could be to an old one.
    QTest::mouseClick(form->categoryChips()[1], Qt::LeftButton);
    QTest::mouseClick(form->categoryChips()[1], Qt::LeftButton);
    EXPECT_EQ(form->state().category(), later) << "clicking the chosen chip again keeps it";
    ASSERT_TRUE(form->saveButton()->isEnabled());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    ASSERT_EQ(projects().size(), 1);
    const Project* made = projects().first();
    // The name loses the spaces at its ends, while the description just below keeps its own.
    EXPECT_EQ(made->name(), QStringLiteral("Oak stool"));
    EXPECT_EQ(made->detail(), QStringLiteral("  three legs ")) << "the description is kept as typed";
    EXPECT_EQ(made->stage(), Stage::planning);
    EXPECT_EQ(made->category(), later);
    EXPECT_FALSE(made->isUnseen());
    EXPECT_EQ(made->sortIndex(), std::nullopt);
    EXPECT_FALSE(context->hasChanges()) << "saved";
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(state.place().openProjectID(), std::nullopt) << "the new project is not opened";
}

TEST_F(ProjectModalTest, ANameOfWhiteSpaceIsRefused)
{
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t ")}) {
        SCOPED_TRACE(name.toStdString());
        ProjectModal* form = creating();
        form->nameField()->setText(name);
        // QLineEdit's setText raises textChanged but not textEdited. Handing the state the same
        // name directly keeps the refusals below from resting on which signal the form listens to.
        form->state().setName(name);
        EXPECT_FALSE(form->saveButton()->isEnabled());
        // Three ways to save are tried in turn: Return in the field, save() on the state, and a
        // click on the disabled button. None may make a project.
        QTest::keyClick(form->nameField(), Qt::Key_Return);
        EXPECT_FALSE(form->state().save());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(projects().isEmpty());
        EXPECT_EQ(state.modals().creating(), BenchModals::Creating::project) << "the modal stays open";
        // Takes the shell and the form inside it away, so the next name starts with a single modal
        // in the window.
        delete form->parentWidget();
    }
}

TEST_F(ProjectModalTest, WithoutCategoriesTheFieldSaysWhereToAddOne)
{
    ProjectModal* form = creating();
    EXPECT_TRUE(form->categoryChips().isEmpty());
    // isVisibleTo asks whether the label would show if the form did, so the answer does not depend
    // on the window being on screen.
    ASSERT_TRUE(form->noCategories()->isVisibleTo(form));
    EXPECT_EQ(form->noCategories()->text(), QStringLiteral("No categories yet \u2014 add one in Settings (Ctrl+,)."));
    QTest::keyClicks(form->nameField(), QStringLiteral("Loose"));
    // Return in the name field saves just as the button does, and a missing category does not stop
    // it.
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    ASSERT_EQ(projects().size(), 1);
    EXPECT_EQ(projects().first()->category(), nullptr);
}

// The keyboard reads the form as the eye does: the name, each row of chips as
// one stop whose arrows choose within it, the description, then the footer,
// and the chips keep that place after a choice makes them anew.
TEST_F(ProjectModalTest, TabReadsTheFormInOrderWithEachChipRowOneStop)
{
    makeCategory(QStringLiteral("Work"));
    makeCategory(QStringLiteral("Home"))->setSortIndex(1);
    ProjectModal* form = creating();
    host.activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so the keys
    // below would have no target without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    form->nameField()->setFocus();
    QTest::keyClicks(form->nameField(), QStringLiteral("Shed"));
    // The chips a change made anew show once the loop runs, as it does
    // between a person's keys.
    QCoreApplication::processEvents();
    // Tab goes to whichever widget has the keyboard now, and the one that has it afterwards is
    // returned, so a run of calls walks the form.
    const auto tab = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    ASSERT_EQ(form->categoryChips().size(), 2);
    EXPECT_EQ(tab(), form->categoryChips()[0]);
    // The arrow only moves the keyboard to the next chip; it is Space, two lines on, that chooses
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), form->categoryChips()[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The choice replaces the row, and the new chips show once the loop runs. Checked sooner, the
    // focus could still be on a chip about to go.
    QCoreApplication::processEvents();
    EXPECT_EQ(chosenIndex(form->categoryChips()), 1);
    EXPECT_EQ(QApplication::focusWidget(), form->categoryChips()[1]) << "the new chip in its place has the keyboard";
    EXPECT_EQ(tab(), chosen(form->stageChips())) << "one stop for the category row";
    EXPECT_EQ(tab(), form->detailField());
    EXPECT_EQ(tab(), form->cancelButton());
    EXPECT_EQ(tab(), form->saveButton());
    // Three steps back from Save: Cancel, the description, then the chosen stage chip.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), chosen(form->stageChips()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), chosen(form->categoryChips())) << "back to the row's chosen chip";
}

TEST_F(ProjectModalTest, EditingLoadsTheProjectAndSavesItsStage)
{
    Category* wood = makeCategory(QStringLiteral("Wood"));
    Project* open = makeProject(QStringLiteral("Open"), Stage::building, wood, QStringLiteral("as it was"));
    Project* finished = makeProject(QStringLiteral("Finished"), Stage::building);
    // Finished three days ago and with a note, so that moving it back to an earlier stage has both
    // a date and a note to clear.
    finished->finish(QDateTime::currentDateTimeUtc().addDays(-3), QStringLiteral("shipped"));
    ASSERT_TRUE(context->save());

    ProjectModal* form = editing(*open);
    EXPECT_EQ(form->state().title(), QStringLiteral("Edit project"));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Open"));
    EXPECT_EQ(form->detailField()->toPlainText(), QStringLiteral("as it was"));
    EXPECT_EQ(chosenIndex(form->categoryChips()), 0);
    EXPECT_EQ(form->stageChips().size(), 4) << "an unfinished project is offered no DONE";
    // Building is the third chip, so its index is 2; planning is 1, and DONE, where it is offered,
    // comes last at 4.
    EXPECT_EQ(chosenIndex(form->stageChips()), 2);
    EXPECT_EQ(form->saveButton()->title(), QStringLiteral("Save"));
    EXPECT_EQ(form->disconnectButton(), nullptr) << "no repository, no REPO field";
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(isOpen()) << "an unchanged project still saves and closes";
    // The first modal goes before the second is built, so two shells do not lie over each other in
    // the host.
    delete form->parentWidget();

    form = editing(*finished);
    ASSERT_EQ(form->stageChips().size(), 5);
    EXPECT_EQ(chosenIndex(form->stageChips()), 4) << "DONE is offered and chosen";
    // Choosing the planning chip changes only the form; the save reopens the project and drops its
    // finish date and note.
    QTest::mouseClick(form->stageChips()[1], Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(finished->stage(), Stage::planning);
    EXPECT_EQ(finished->completedAt(), std::nullopt);
    EXPECT_EQ(finished->closingNote(), QString());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(isOpen());
}

TEST_F(ProjectModalTest, ReopenedElsewhereBeforeSaveItIsFinishedAgain)
{
    Project* project = makeProject(QStringLiteral("Shelf"), Stage::building);
    project->finish(QDateTime::currentDateTimeUtc().addDays(-3), QStringLiteral("done"));
    ProjectModal* form = editing(*project);
    // Reopened behind the modal's back: the form loaded the project as done and still holds that
    // choice.
    project->reopen(Stage::ongoing);
    form->state().setName(QStringLiteral("Shelf"));
    // The stages on offer follow the project as it is now, so five become four, while the chosen
    // stage stays at what the form loaded.
    EXPECT_EQ(form->state().offeredStages().size(), 4) << "DONE goes away";
    EXPECT_EQ(form->state().stage(), Stage::done);
    // The time is handed to save(), so the finish date can be compared exactly rather than within
    // some margin.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(form->state().save(now));
    EXPECT_EQ(project->stage(), Stage::done);
    EXPECT_EQ(project->completedAt(), now);
    // Finishing it again starts afresh: the new date is set and the earlier note, "done", does not
    // come back.
    EXPECT_EQ(project->closingNote(), QString());
}

TEST_F(ProjectModalTest, CancelAndEscapeCloseWithoutSaving)
{
    Project* project = makeProject(QStringLiteral("Kept"), Stage::idea);
    // Saved first, so that any unsaved change seen after closing must have come from the modal.
    ASSERT_TRUE(context->save());
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        ProjectModal* form = editing(*project);
        QTest::keyClicks(form->nameField(), QStringLiteral(" typed"));
        if (escape)
            QTest::keyClick(form->nameField(), Qt::Key_Escape);
        else
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(isOpen());
        // The typed letters reached the field but never the project, which is written only on
        // saving.
        EXPECT_EQ(project->name(), QStringLiteral("Kept"));
        EXPECT_FALSE(context->hasChanges());
        delete form->parentWidget();
    }
}

TEST_F(ProjectModalTest, DeleteAsksFirstThenTakesTheProjectAndItsTasks)
{
    Project* project = makeProject(QStringLiteral("Doomed"), Stage::idea);
    ProjectTask* task = makeTask(project, QStringLiteral("sand"), TaskColumn::todo);
    ASSERT_TRUE(context->save());
    ProjectModal* form = editing(*project);
    EXPECT_FALSE(form->confirmation()->isVisibleTo(form));

    QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(form->confirmation()->isVisibleTo(form));
    EXPECT_EQ(form->state().deleteTitle(), QStringLiteral("Delete Doomed?"));
    // The count comes from the one task made above, and the message names what will be lost before
    // anything is.
    EXPECT_EQ(form->confirmationMessage()->text(),
              QStringLiteral("Its 1 task and notes go with it. There is no undo."));
    QTest::mouseClick(form->keepButton(), Qt::LeftButton);
    EXPECT_FALSE(form->confirmation()->isVisibleTo(form));
    EXPECT_FALSE(project->isDeleted());
    EXPECT_EQ(state.modals().editingProjectID(), project->id()) << "Keep it leaves the modal open";

    // Delete has to be pressed again after Keep it: the first click only brings the question back,
    // and the second button carries it out.
    QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(form->confirmDeleteButton(), Qt::LeftButton);
    EXPECT_TRUE(project->isDeleted());
    // The task goes with its project in the same save, so none is left pointing at a project that
    // is gone.
    EXPECT_TRUE(task->isDeleted());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(isOpen());
}

TEST_F(ProjectModalTest, DisconnectLetsGoOfTheRepositoryAndKeepsTheModalOpen)
{
    Project* project = makeProject(QStringLiteral("Wired"), Stage::building);
    auto* remote = context->insert(
        ModelObject::make<RemoteSource>(QStringLiteral("oak"), QStringLiteral("stool"), QString(), Provider::github));
    project->setRemote(remote);
    ASSERT_TRUE(context->save());
    ProjectModal* form = editing(*project);
    ASSERT_NE(form->disconnectButton(), nullptr);
    QTest::mouseClick(form->disconnectButton(), Qt::LeftButton);
    // Written at once, without the Save button. The repository's own record is deleted as well,
    // not just unlinked from the project.
    EXPECT_EQ(project->remote(), nullptr);
    EXPECT_TRUE(remote->isDeleted());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(state.modals().editingProjectID(), project->id());
    // The button is hidden rather than gone, since the form was built while there was a
    // repository. A form built without one has no button at all.
    EXPECT_FALSE(form->disconnectButton()->isVisibleTo(form));
}

// The switch files the account's ready batch on the board at the save; off,
// it withdraws the batch while it waits in To Do.
TEST_F(ProjectModalTest, TheUpgradesSwitchFilesAndWithdrawsTheReadyBatch)
{
    Project* project = connected(QStringLiteral("Web"), QStringLiteral("acme"), QStringLiteral("web"));
    // The cached key has to name the project's own repository: owner acme and repo web give
    // github:acme/web.
    cacheReadyPackage(*context, QStringLiteral("Web"), QStringLiteral("github:acme/web"), QStringLiteral("kit"));
    ASSERT_TRUE(context->save());

    ProjectModal* form = editing(*project);
    QCheckBox* files = form->filesUpgradesSwitch();
    ASSERT_NE(files, nullptr);
    EXPECT_FALSE(files->isChecked());
    // The keyboard turns the switch on here and the mouse turns it off below, so both ways are
    // covered.
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Space);
    EXPECT_EQ(UpgradeReport::batchTask(*project), nullptr) << "nothing is written before the save";
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(project->filesUpgrades());
    ProjectTask* batch = UpgradeReport::batchTask(*project);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->title(), QStringLiteral("Upgrade kit to 2.0.0"));
    EXPECT_EQ(batch->column(), TaskColumn::todo);
    EXPECT_FALSE(context->hasChanges());

    form = editing(*project);
    EXPECT_TRUE(form->filesUpgradesSwitch()->isChecked());
    // The batch is still in To Do, so switching off and saving deletes the very task that the
    // first save filed.
    QTest::mouseClick(form->filesUpgradesSwitch(), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(project->filesUpgrades());
    EXPECT_TRUE(batch->isDeleted());
    EXPECT_FALSE(context->hasChanges());

    Project* plain = makeProject(QStringLiteral("Plain"));
    EXPECT_EQ(editing(*plain)->filesUpgradesSwitch(), nullptr) << "no repository, no UPGRADES field";
}

// Disconnect and delete take the repository out of the account too: signed
// out, the disconnect says it stayed there; signed in, a deleted project's
// entry goes after the modal has closed.
TEST_F(ProjectModalTest, DisconnectAndDeleteReachTheAccount)
{
    const std::unique_ptr<AccountStandIn> made = standInForTest();
    if (!made)
        return;
    AccountStandIn& backend = *made;
    const QByteArray user = backend.addUser(QStringLiteral("ada@example.com"), QStringLiteral("hunter2 hunter2"));
    // The one row in the account is for oak/stool. The project disconnected first is oak/chair, so
    // it has no row to lose.
    ASSERT_TRUE(backend.insertRows(
        user, "tavrin_projects",
        {QJsonObject{{QStringLiteral("name"), QStringLiteral("Stool")}, {QStringLiteral("repo"), QStringLiteral("github:oak/stool")}}}));
    // Declared before the session that is built on it. Locals are destroyed in reverse order, so
    // the session goes first.
    HTTPTransport transport;
    const std::unique_ptr<SupabaseAuth> session = standInSession(backend, transport);
    wide.setAccount(session.get());
    const auto accountProjects = [&] {
        // A failed query and an SQL null both come out as nullopt, which equals neither "1" nor
        // "0", so neither can pass for a count.
        return backend.database().value("select count(*) from tavrbench.tavrin_projects").value_or(std::nullopt);
    };

    Project* wired = connected(QStringLiteral("Wired"), QStringLiteral("oak"), QStringLiteral("chair"));
    ASSERT_TRUE(context->save());
    ProjectModal* form = editing(*wired);
    // Nobody has signed in yet, so the account cannot be changed. The project lets go of the
    // repository anyway, and the message about the account follows later.
    QTest::mouseClick(form->disconnectButton(), Qt::LeftButton);
    EXPECT_EQ(wired->remote(), nullptr) << "the bench lets go at once";
    ASSERT_TRUE(waitUntil([&] { return form->problemText()->isVisibleTo(form); }));
    EXPECT_TRUE(form->problemText()->text().startsWith(QStringLiteral("Disconnected here, but still in Tavrin: ")))
        << form->problemText()->text().toStdString();
    EXPECT_EQ(state.modals().editingProjectID(), wired->id());
    // The modal stayed open to show the message, so it is closed here before the next project is
    // edited.
    form->state().close();

    ASSERT_TRUE(signInAndWait(*session, QStringLiteral("ada@example.com"), QStringLiteral("hunter2 hunter2")));
    Project* stool = connected(QStringLiteral("Stool"), QStringLiteral("oak"), QStringLiteral("stool"));
    ASSERT_TRUE(context->save());
    EXPECT_EQ(accountProjects(), QByteArray("1"));
    // Read before the delete, because the wait below looks for a number higher than this one.
    const qint64 token = wide.packagesToken();
    form = editing(*stool);
    QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(form->confirmDeleteButton(), Qt::LeftButton);
    EXPECT_TRUE(stool->isDeleted());
    EXPECT_FALSE(isOpen());
    // The modal closes before the account has answered. A higher token marks that the account's
    // side is finished, and only then is the count worth reading.
    ASSERT_TRUE(waitUntil([&] { return wide.packagesToken() > token; }));
    EXPECT_EQ(accountProjects(), QByteArray("0"));
    // The session is a local of this test and was lent as a bare pointer, so it is taken back
    // before it is destroyed.
    wide.setAccount(nullptr);
}

} // namespace
