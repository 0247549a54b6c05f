/*
 * Drives a bench window through its state object and renders it after each step, so that a picture
 * shows one section, view, modal or keyboard position. SetUp seeds the demo projects and opens the
 * window; a test then changes AppState and calls render(), which refreshes the root view before
 * the pictures are taken. State carries over from step to step within a test, so the order of the
 * steps decides what a picture shows. The assertions cover the setup, that a modal is really up,
 * and that the keyboard is on a card before and after rendering.
 */
#include "bench_fixture.h"
#include "bench_screens.h"
#include "tab_steps.h"

#include "app/menu_commands.h"
#include "bench/bench_window_root.h"
#include "bench/root_view.h"
#include "model/demo_bench.h"
#include "model/project_task.h"
#include "board/project_card.h"
#include "tasks/task_card.h"
#include "tasks/week_card.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The bench window on the demo bench, rendered in every section and view and
// with every modal slot that can show, under screens/bench.
class BenchWindowScreensTest : public BenchFixture {
protected:
    void SetUp() override
    {
        // The assertions are fatal because googletest skips the test body when SetUp fails that
        // way, and the tests call projects.first(), which needs a list that is not empty.
        const auto categories = SeedData::categoriesByName(*context);
        ASSERT_TRUE(categories);
        ASSERT_TRUE(SeedData::seedIfNeeded(*context, defaults, *categories, QDateTime::currentDateTimeUtc()));
        projects = context->fetch<Project>().value();
        ASSERT_FALSE(projects.isEmpty());
        window =
            std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt}, windows,
                                              *context, clock, deploys, MenuCommands::Actions{.quit = [] {}});
        // Sized once shown: a window opens within its screen, and the test
        // screen is smaller than a bench window is meant to be seen at.
        window->show();
        window->resize(1280, 860);
    }

    void render(const QString& name)
    {
        window->rootView().refresh();
        renderBenchScreens(*window, wide, name);
    }

    AppState& state() { return window->state(); }

    // Plain pointers, fetched from the fixture's context once after seeding; nothing here deletes
    // them.
    QList<Project*> projects;
    std::unique_ptr<BenchWindowRoot> window;
};

TEST_F(BenchWindowScreensTest, EverySectionAndView)
{
    const std::pair<BenchView, const char*> views[] = {
        {BenchView::board, "window-board"}, {BenchView::list, "window-list"}, {BenchView::week, "window-week"}};
    for (const auto& [view, name] : views) {
        state().place().setBenchView(view);
        render(QLatin1StringView(name));
    }
    state().search().openSearch();
    render(u"window-board-search"_s);
    state().search().setBenchQuery(std::nullopt);
    state().openSection(BenchSection::code);
    render(u"window-code"_s);
    state().openSection(BenchSection::dashboard);
    render(u"window-stack"_s);
    // The dashboard is still open from the step before, so planning is opened again before the
    // project. The changes are then set with that project still open, and the handover notice
    // comes last, on top of both.
    state().openSection(BenchSection::planning);
    state().place().setOpenProjectID(projects.first()->id());
    render(u"window-project-page"_s);
    state().place().setChangesProjectID(projects.first()->id());
    render(u"window-changes"_s);
    state().handover().setHandingOver(
        HandoverNotice::Handover{.title = u"Handing \u201CGlaze the lid\u201D to an agent in Code"_s});
    render(u"window-handover"_s);
}

TEST_F(BenchWindowScreensTest, EveryModalSlot)
{
    Project* project = projects.first();
    ProjectTask* task = nullptr;
    // Picks the first project that has a live task, and that task with it; `!task` keeps later
    // projects from replacing the pair. The task modal needs a task's id, so the test stops if
    // there is none.
    for (Project* candidate : projects)
        if (!candidate->liveTasks().isEmpty() && !task) {
            project = candidate;
            task = candidate->liveTasks().first();
        }
    ASSERT_NE(task, nullptr);
    // Each row pairs a picture's name with the call that fills one slot. The lambdas hold
    // `project` and `task` by reference and read them only when the loop below calls them.
    const std::pair<const char*, std::function<void()>> modals[] = {
        {"modal-peek", [&] { state().looks().setPeekProjectID(project->id()); }},
        {"modal-stack-peek", [&] { state().looks().setStackPeekProjectID(project->id()); }},
        {"modal-new-project", [&] { state().modals().setCreating(BenchModals::Creating::project); }},
        {"modal-new-task", [&] { state().modals().setCreating(BenchModals::Creating::task); }},
        {"modal-edit-project", [&] { state().modals().setEditingProjectID(project->id()); }},
        {"modal-task", [&] { state().modals().setTaskModalID(task->id()); }},
        {"modal-repository", [&] { state().modals().setRepoPickerProjectID(project->id()); }},
        {"modal-new-change", [&] { state().branchModals().setOpeningChangeProjectID(project->id()); }},
        {"modal-closing-note", [&] { state().modals().setFinishingProjectID(project->id()); }},
        {"modal-browser", [&] { state().looks().setWebPage(QUrl(u"http://127.0.0.1:9/notes"_s)); }},
    };
    for (const auto& [name, raise] : modals) {
        // Clears the slot that the row before filled, so isUnderModal() speaks for this row alone
        // and cannot pass on a modal left over from the last one.
        state().closeModals();
        raise();
        render(QLatin1StringView(name));
        EXPECT_TRUE(window->rootView().isUnderModal()) << name;
    }
}

} // namespace

namespace {

// The board, a project's page and the week with the keyboard on a card, as
// Tab leaves it: the kit's ring around the card, in both looks and at both
// text scales, which make the cards again around the keyboard.
TEST_F(BenchWindowScreensTest, TheKeyboardOnACard)
{
    Project* withTasks = nullptr;
    for (Project* candidate : projects)
        if (!withTasks && !candidate->liveTasks().isEmpty())
            withTasks = candidate;
    ASSERT_NE(withTasks, nullptr);
    // Each row holds a picture's name, the change of state that brings up the view, and a check
    // that the focused widget is that view's kind of card. qobject_cast gives null for a null
    // pointer, so the check is simply false when nothing has the keyboard.
    const std::tuple<const char*, std::function<void()>, std::function<bool(QWidget*)>> views[] = {
        {"window-board-keyboard", [this] { state().place().setBenchView(BenchView::board); },
         [](QWidget* focus) { return qobject_cast<ProjectCard*>(focus) != nullptr; }},
        {"window-project-page-keyboard", [&] { state().place().setOpenProjectID(withTasks->id()); },
         [](QWidget* focus) { return qobject_cast<TaskCard*>(focus) != nullptr; }},
        {"window-week-keyboard",
         [this] {
             // The row before left a project's page open, so it is closed before the week is
             // chosen.
             state().place().setOpenProjectID(std::nullopt);
             state().place().setBenchView(BenchView::week);
         },
         [](QWidget* focus) { return qobject_cast<WeekCard*>(focus) != nullptr; }},
    };
    for (const auto& [name, show, isCard] : views) {
        // Off screen the window is not handed the keyboard back after a
        // render; Tab starts from its first stop.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        show();
        window->rootView().refresh();
        QCoreApplication::processEvents();
        ASSERT_NE(tabUntil(*window, isCard), nullptr) << name;
        render(QLatin1StringView(name));
        // Rendering makes the cards again, so the widget tabUntil() found may be gone. Asking the
        // application for its focus widget at this point checks the card that has the keyboard
        // now.
        EXPECT_TRUE(isCard(QApplication::focusWidget())) << name << ": the keyboard left the card";
    }
}

} // namespace
