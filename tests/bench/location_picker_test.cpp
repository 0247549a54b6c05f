#include "app/app_state.h"
#include "app/menu_commands.h"
#include "bench/bench_code_section.h"
#include "bench/bench_fixture.h"
#include "bench/bench_window_root.h"
#include "bench/modal_layer.h"
#include "bench/root_header.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/deletion_list.h"
#include "codeview/code_location_picker.h"
#include "codeview/deletable_row.h"
#include "codeview/delete_dialog.h"
#include "codeview/link_icon.h"
#include "codeview/location_button.h"
#include "model/category.h"
#include "model/project_task.h"
#include "support/git_fixture.h"
#include "support/render_screens.h"
#include "ui/gs_font.h"
#include "ui/standard_palette.h"
#include "support/scoped_home.h"
#include "ui/quiet_button.h"
#include "ui/section_toggle.h"
#include "ui/wordmark.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A bench window on the code section over a repository whose "origin" is
// acme/widgets, with a worktree on "glaze" and a merged branch "old".
class LocationPickerTest : public BenchFixture {
protected:
    void SetUp() override
    {
        m_git.init(u"widgets"_s);
        m_git.write(u"widgets/README.md"_s, "# Widgets\n");
        m_git.commit(u"widgets"_s, u"first"_s);
        m_git.git(repository(), {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/acme/widgets.git"_s});
        m_git.git(repository(), {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"glaze"_s, m_git.path(u"glaze"_s)});
        m_git.git(repository(), {u"branch"_s, u"old"_s});
        m_project = addProject(u"Widgets"_s);
        addRemote(m_project, Provider::github);
        m_window = showCodeWindow();
        workspace().repositories().addRepository(repository());
        ASSERT_TRUE(waitUntil([&] { return workspace().branchWork().branches().local.contains(u"old"_s); }));
        view().refresh();
        ASSERT_NE(picker(), nullptr);
    }

    AppState& state() { return m_window->state(); }
    RootView& view() { return m_window->rootView(); }
    CodeWorkspace& workspace() { return view().sectionArea()->code().workspace(); }
    CodeLocationPicker* picker() { return view().locationPicker(); }
    QString repository() const { return m_git.path(u"widgets"_s); }

    // The entries of a menu and its submenus, separators and sections left out.
    static QList<QAction*> entries(QMenu& menu)
    {
        QList<QAction*> found;
        for (QAction* action : menu.actions()) {
            if (action->menu())
                found += entries(*action->menu());
            else if (!action->isSeparator())
                found.append(action);
        }
        return found;
    }
    static QAction* entry(QMenu& menu, const QString& text)
    {
        for (QAction* action : entries(menu))
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
    static QStringList texts(QMenu& menu)
    {
        QStringList found;
        for (QAction* action : entries(menu))
            found.append(action->text());
        return found;
    }

    DeleteDialog* dialog(ModalSlots::Slot slot)
    {
        view().refresh();
        return qobject_cast<DeleteDialog*>(view().modalLayer()->modal(slot));
    }

    ScopedHome m_home;
    GitFixture m_git;
    Project* m_project = nullptr;
    std::unique_ptr<BenchWindowRoot> m_window;
};

// The picker names the project and the branch; the branch menu lists the
// worktrees, the branches with their marks, 30 at most, and the delete entries.
TEST_F(LocationPickerTest, NamesTheRepositoryAndBranchAndListsWhatCanBeChosen)
{
    EXPECT_TRUE(picker()->isVisible());
    EXPECT_EQ(picker()->repositoryButton()->title(), u"Widgets"_s);
    EXPECT_EQ(picker()->branchButton()->title(), u"main"_s);

    std::unique_ptr<QMenu> branches(picker()->branchMenu(nullptr));
    const QStringList listed = texts(*branches);
    EXPECT_TRUE(listed.contains(u"main \u2014 main checkout  \u2713"_s));
    EXPECT_TRUE(listed.contains(u"glaze \u2014 glaze"_s));
    EXPECT_TRUE(listed.contains(u"glaze  \u2014 its worktree"_s));
    EXPECT_FALSE(entry(*branches, u"main  \u2713"_s)->isEnabled());
    EXPECT_TRUE(listed.contains(u"Delete Branch\u2026"_s));
    EXPECT_TRUE(listed.contains(u"Delete Worktree\u2026"_s));

    QByteArray refs;
    for (int index = 0; index < 40; ++index)
        refs += "create refs/heads/many-" + QByteArray::number(index) + " HEAD\n";
    m_git.gitBytes(repository(), {u"update-ref"_s, u"--stdin"_s}, refs);
    workspace().branchWork().check();
    ASSERT_TRUE(waitUntil([&] { return workspace().branchWork().branches().local.size() == 43; }));
    branches.reset(picker()->branchMenu(nullptr));
    const qsizetype many =
        std::ranges::count_if(texts(*branches), [](const QString& text) { return text.startsWith(u"many-"_s); });
    EXPECT_LE(many, CodeLocationPicker::localLimit);
    EXPECT_GE(many, CodeLocationPicker::localLimit - 3);

    // The link's name differs from the project's in case only: the project's
    // name alone titles it. Clones found on this computer come after it.
    std::unique_ptr<QMenu> repositories(picker()->repositoryMenu(nullptr));
    const QStringList repositoryEntries = texts(*repositories);
    EXPECT_EQ(repositoryEntries.first(3),
              (QStringList{u"Show Widgets in Stack"_s, u"Open Widgets on the Board"_s, u"Widgets"_s}));
    EXPECT_EQ(repositoryEntries.last(3),
              (QStringList{u"Run Language Tools Here"_s, u"Add a Repository\u2026"_s, u"Remove Widgets"_s}));
}

// The project's links lead to its stack and its board; the task link shows
// only while the checkout shown is on a task's branch, and opens that task.
// The code header holds the wordmark and the picker, whose leading edge stands
// 200 points past the section switch's trailing edge while the window is wide.
TEST_F(LocationPickerTest, StandsAFixedDistancePastTheSectionSwitch)
{
    RootHeader* header = view().header();
    header->window()->resize(1600, 900);
    const auto pickerStart = [&] { return picker()->mapTo(header, QPoint()).x(); };
    const auto toggleEnd = [&] {
        return header->sectionToggle()->mapTo(header, QPoint(header->sectionToggle()->width(), 0)).x();
    };
    ASSERT_TRUE(waitUntil([&] { return picker()->isVisible() && pickerStart() == toggleEnd() + 200; }))
        << pickerStart() << " " << toggleEnd();
    int wordmarks = 0;
    for (const Wordmark* wordmark : header->findChildren<Wordmark*>())
        wordmarks += wordmark->isVisible() ? 1 : 0;
    EXPECT_EQ(wordmarks, 1);
}

TEST_F(LocationPickerTest, TheLinksLeadToTheProjectAndToTheTaskOfTheBranch)
{
    ASSERT_TRUE(picker()->stackLink()->isVisible());
    ASSERT_TRUE(picker()->boardLink()->isVisible());
    EXPECT_EQ(picker()->stackLink()->toolTip(), u"Widgets in Stack \u2014 what's ready to upgrade"_s);
    EXPECT_EQ(picker()->boardLink()->toolTip(), u"Widgets's board \u2014 its page and tasks"_s);
    EXPECT_FALSE(picker()->taskLink()->isVisible());
    const QUuid project = m_project->id();
    QTest::mouseClick(picker()->stackLink(), Qt::LeftButton);
    EXPECT_EQ(state().looks().stackPeekProjectID(), project);
    QTest::mouseClick(picker()->boardLink(), Qt::LeftButton);
    EXPECT_EQ(state().looks().peekProjectID(), project);

    ProjectTask* other = addTask(m_project, u"Fire the kiln"_s);
    other->setBranchName(u"old"_s);
    ProjectTask* glaze = addTask(m_project, u"Glaze the bowls"_s);
    glaze->setBranchName(u"glaze"_s);
    workspace().openCheckout(m_git.path(u"glaze"_s));
    ASSERT_TRUE(waitUntil([&] { return picker()->taskLink()->isVisible(); }));
    EXPECT_EQ(picker()->taskLink()->toolTip(),
              u"This branch is for \u201CGlaze the bowls\u201D \u2014 open the task"_s);
    QTest::mouseClick(picker()->taskLink(), Qt::LeftButton);
    EXPECT_EQ(state().modals().taskModalID(), glaze->id());

    // A repository no project links has no links at all.
    m_git.init(u"loose"_s);
    m_git.commit(u"loose"_s);
    workspace().repositories().addRepository(m_git.path(u"loose"_s));
    ASSERT_TRUE(waitUntil([&] { return picker()->repositoryButton()->title() == u"loose"_s; }));
    EXPECT_FALSE(picker()->stackLink()->isVisible());
    EXPECT_FALSE(picker()->boardLink()->isVisible());
    EXPECT_FALSE(picker()->taskLink()->isVisible());
}

// Choosing a branch switches the checkout; "New Branch…" makes one from what
// is typed; the delete entries open the dialogs, which delete through git.
TEST_F(LocationPickerTest, SwitchesMakesAndDeletesBranchesAndWorktreesFromItsMenus)
{
    std::unique_ptr<QMenu> menu(picker()->branchMenu(nullptr));
    entry(*menu, u"old"_s)->trigger();
    ASSERT_TRUE(waitUntil([&] { return picker()->branchButton()->title() == u"old"_s; }));
    EXPECT_EQ(m_git.git(repository(), {u"branch"_s, u"--show-current"_s}), u"old"_s);

    // The user types a name into the dialog the entry opens.
    QTimer::singleShot(0, qApp, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->labelText(), u"Made from old, and switched to here."_s);
        dialog->setTextValue(u" kiln fix "_s);
        dialog->accept();
    });
    menu.reset(picker()->branchMenu(nullptr));
    entry(*menu, u"New Branch\u2026"_s)->trigger();
    ASSERT_TRUE(waitUntil([&] { return picker()->branchButton()->title() == u"kiln-fix"_s; }));

    ASSERT_TRUE(waitUntil([&] { return workspace().branchWork().branches().local.contains(u"kiln-fix"_s); }));
    menu.reset(picker()->branchMenu(nullptr));
    entry(*menu, u"Delete Branch\u2026"_s)->trigger();
    DeleteDialog* branches = dialog(ModalSlots::Slot::deleteBranches);
    ASSERT_NE(branches, nullptr);
    EXPECT_EQ(branches->title(), u"widgets"_s);
    branches->list().select(u"old"_s);
    branches->list().remove();
    ASSERT_TRUE(waitUntil([&] { return !branches->list().isDeleting(); }));
    EXPECT_EQ(branches->list().message(), u"Deleted old"_s);
    QTest::mouseClick(branches->doneButton(), Qt::LeftButton);
    EXPECT_EQ(dialog(ModalSlots::Slot::deleteBranches), nullptr);

    menu.reset(picker()->branchMenu(nullptr));
    entry(*menu, u"Delete Worktree\u2026"_s)->trigger();
    DeleteDialog* worktrees = dialog(ModalSlots::Slot::deleteWorktrees);
    ASSERT_NE(worktrees, nullptr);
    ASSERT_EQ(worktrees->rows().size(), 1);
    worktrees->list().select(worktrees->rows().first()->row().key);
    worktrees->list().remove();
    // The watch on the repository may list the checkouts again before the
    // deletion's own answer comes in.
    ASSERT_TRUE(waitUntil([&] { return !worktrees->list().isDeleting() && worktrees->rows().isEmpty(); }));
    EXPECT_EQ(worktrees->list().message(), u"Deleted glaze. glaze stays."_s);
    EXPECT_FALSE(QDir(m_git.path(u"glaze"_s)).exists());
}

// The keyboard alone opens both menus: Space on a focused menu button shows
// its menu, and Escape closes it.
// Add a Repository… asks for the folder under a title the window frame shows
// whole, with what to choose said inside the dialog.
TEST_F(LocationPickerTest, AddARepositoryAsksUnderAShortTitle)
{
    std::optional<QString> title;
    std::optional<QString> question;
    QTimer::singleShot(0, qApp, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        if (auto* label = dialog->findChild<QLabel*>(u"folderQuestion"_s))
            question = label->text();
        const QString folder = QCoreApplication::applicationDirPath() + u"/screens/code"_s;
        QDir().mkpath(folder);
        dialog->grab().save(folder + u"/add-repository-dialog.png"_s);
        dialog->reject();
    });
    std::unique_ptr<QMenu> menu(picker()->repositoryMenu(nullptr));
    entry(*menu, u"Add a Repository\u2026"_s)->trigger();
    EXPECT_EQ(title, u"Add a Repository"_s);
    ASSERT_TRUE(question.has_value());
    EXPECT_TRUE(question->startsWith(u"Choose a repository's folder."_s)) << question->toStdString();
}

TEST_F(LocationPickerTest, TheKeyboardOpensTheMenus)
{
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    for (LocationButton* button : {picker()->repositoryButton(), picker()->branchButton()}) {
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->actions().isEmpty());
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

// The picker on its branch, while a switch runs, on a detached checkout and
// on an unborn branch.
TEST_F(LocationPickerTest, Screens)
{
    auto* category = context->insert(ModelObject::make<Category>(u"Tools"_s, 3, 0, Category::GitHubLinks::no));
    for (Project* project : context->fetch<Project>().value_or(QList<Project*>{}))
        project->setCategory(category);
    view().refresh();
    renderScreens(*m_window, u"panels"_s, u"location-picker-full"_s, m_window.get());
    // The branch menu, a window of its own, takes the look as the app's menus do.
    std::unique_ptr<QMenu> branches(picker()->branchMenu(nullptr));
    renderScreens(*branches, u"panels"_s, u"branch-menu"_s, [&](Theme theme, double scale) {
        const Look look = galleryLook(theme, scale);
        branches->setPalette(standardPalette(look));
        branches->setFont(GSFontModifier{GSFont::body, scale}.font());
        branches->adjustSize();
    });

    // Every pool thread held, so the switch waits where the screen can see it.
    QSemaphore release;
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    for (int index = 0; index < threads; ++index)
        pool.start([&release] { release.acquire(); });
    picker()->choice().requestSwitch(u"old"_s, GitBranches::Creating::no);
    EXPECT_EQ(picker()->branchButton()->title(), u"Switching…"_s);
    EXPECT_FALSE(picker()->branchButton()->isEnabled());
    renderScreens(*m_window, u"panels"_s, u"location-picker-busy"_s, m_window.get());
    release.release(threads);
    ASSERT_TRUE(waitUntil([&] { return !workspace().branchWork().isSwitching(); }));

    m_git.git(repository(), {u"checkout"_s, u"-q"_s, u"--detach"_s});
    workspace().reloadCheckouts();
    ASSERT_EQ(picker()->branchButton()->title(), u"detached"_s);
    renderScreens(*m_window, u"panels"_s, u"location-picker-detached"_s, m_window.get());

    m_git.init(u"fresh"_s);
    workspace().repositories().addRepository(m_git.path(u"fresh"_s));
    ASSERT_TRUE(waitUntil([&] { return picker()->branchButton()->title() == u"main"_s; }));
    EXPECT_EQ(picker()->repositoryButton()->title(), u"fresh"_s);
    renderScreens(*m_window, u"panels"_s, u"location-picker-unborn"_s, m_window.get());
}

} // namespace
