/*
 * Checks the bench search first as a plain count of matching projects, then through the bar that
 * edits a window's query. The query belongs to each AppState and has three states: no value while
 * the search is closed, an empty string while it is open with nothing typed, and text. The bar
 * shows the count only for text, and recounts when the query or the store changes.
 */
#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "bench/bench_screens.h"
#include "bench/bench_search.h"
#include "bench/bench_search_bar.h"
#include "model/bench_schema.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BenchSearchTest : public testing::Test {
protected:
    // Runs for each test, so no projects carry over from one to the next.
    BenchSearchTest()
    {
        auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema()}});
        context = std::move(*opened);
    }

    Project* addProject(const QString& name, const QString& detail = {}, const QString& closingNote = {})
    {
        return context->insert(ModelObject::make<Project>(name, nullptr, Stage::planning, detail,
                                                          QDateTime::currentDateTimeUtc(), std::nullopt, closingNote));
    }

    ProjectTask* addTask(Project* project, const QString& title, const QString& note = {})
    {
        // The task is inserted by itself and linked afterwards, so a search must reach it through
        // the project's tasks.
        ProjectTask* task = context->insert(
            ModelObject::make<ProjectTask>(title, note, TaskColumn::todo, Priority::medium, NextKind::doIt,
                                           std::nullopt, QDateTime::currentDateTimeUtc(), 1.0));
        task->setProject(project);
        return task;
    }

    // A failed fetch becomes an empty list, which shows up as a count of 0 in the cases that
    // expect more.
    QList<Project*> projects() const { return context->fetch<Project>().value_or(QList<Project*>{}); }

    // The order matters: the settings need the folder, the app-wide state needs the settings, and
    // the window state needs the app-wide state. The store comes last and is destroyed first.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    std::unique_ptr<ModelContext> context;
};

} // namespace

TEST_F(BenchSearchTest, CountsTheProjectsTheQueryFinds)
{
    // Has the word in both its name and its detail, yet must count once.
    addProject(QStringLiteral("Kiln Shed"), QStringLiteral("A shed for the kiln"));
    addProject(QStringLiteral("Glaze Tests"), QString(), QStringLiteral("Closed: the kiln was too small"));
    Project* notes = addProject(QStringLiteral("Studio Site"));
    addTask(notes, QStringLiteral("Pick a theme"), QStringLiteral("Ask about the KILN photos"));
    Project* café = addProject(QStringLiteral("Café Menu"));
    addTask(café, QStringLiteral("Print it"));
    Project* gone = addProject(QStringLiteral("Kiln Two"));
    // No save follows the removals, so deleted objects must drop out of the search while the
    // deletion is still pending.
    context->remove(gone);
    Project* hidden = addProject(QStringLiteral("Archive"));
    ProjectTask* deletedTask = addTask(hidden, QStringLiteral("Sort the hidden pots"));
    context->remove(deletedTask);

    struct Case {
        std::optional<QString> query;
        qsizetype expected;
    };
    // For "kiln" the 3 are Kiln Shed, Glaze Tests and Studio Site. Six projects are added and one
    // removed, so blanks find 5. An empty query finds none while blanks find all, so whether there
    // is a query is decided before trimming.
    const Case cases[] = {
        {std::nullopt, 0},
        {QString(), 0},
        {QStringLiteral("kiln"), 3},        // name, detail, closing note, a task's note; not the deleted project
        {QStringLiteral("  kiln \t"), 3},   // trimmed of spaces and tabs
        {QStringLiteral("kiln\n"), 0},      // line breaks are not trimmed
        {QStringLiteral("   "), 5},         // blanks only: every project that is not deleted
        {QStringLiteral("the kiln"), 3},    // inner space kept, one piece
        {QStringLiteral("Cafe"), 0},        // diacritics count
        {QStringLiteral("CAFÉ"), 1},        // letter case does not
        {QStringLiteral("hidden pots"), 0}, // only in a deleted task
    };
    for (const Case& c : cases)
        EXPECT_EQ(BenchSearch::matchCount(projects(), c.query), c.expected)
            << c.query.value_or(QStringLiteral("<none>")).toStdString();
    // Only 1 takes the singular; 0 is plural.
    EXPECT_EQ(BenchSearch::countText(1), QStringLiteral("1 project"));
    EXPECT_EQ(BenchSearch::countText(0), QStringLiteral("0 projects"));
    EXPECT_EQ(BenchSearch::countText(2), QStringLiteral("2 projects"));
}

TEST_F(BenchSearchTest, TheBarTypesIntoTheQueryCountsAndCloses)
{
    // The steps below build on one another: each starts from the query, focus and projects the one
    // before it left.
    addProject(QStringLiteral("Kiln Shed"));
    addProject(QStringLiteral("Glaze Tests"));
    state.search().openSearch();
    BenchSearchBar bar(state, *context);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* field = bar.findChild<QLineEdit*>(QStringLiteral("benchQuery"));
    auto* count = bar.findChild<StyledLabel*>(QStringLiteral("matchCount"));
    EXPECT_TRUE(field->hasFocus());
    // Two projects exist, but an empty query shows no count rather than "0 projects".
    EXPECT_FALSE(count->isVisible());

    QTest::keyClicks(field, QStringLiteral("kiln"));
    EXPECT_EQ(state.search().benchQuery(), QStringLiteral("kiln"));
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("1 project"));

    // The count follows the store.
    addProject(QStringLiteral("Kiln Two"));
    // Gives the bar a turn of the event loop to take in the change to the store.
    QCoreApplication::processEvents();
    EXPECT_EQ(count->text(), QStringLiteral("2 projects"));

    // "Find" again keeps the text and takes the focus back.
    field->clearFocus();
    state.search().openSearch();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(state.search().benchQuery(), QStringLiteral("kiln"));

    // Emptying the field keeps the search open.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // A closed search has no value, which does not equal an empty string, so this also proves that
    // the search is still open.
    EXPECT_EQ(state.search().benchQuery(), QString());
    EXPECT_FALSE(count->isVisible());

    QTest::keyClicks(field, QStringLiteral("glaze"));
    QTest::keyClick(field, Qt::Key_Escape);
    // Escape closes the search from the field even with text in it.
    EXPECT_EQ(state.search().benchQuery(), std::nullopt);

    state.search().openSearch();
    // Closing dropped "glaze", so a search opened anew starts empty; opening one that is already
    // open, as above, keeps its text.
    EXPECT_EQ(field->text(), QString());
    QTest::mouseClick(bar.findChild<QWidget*>(QStringLiteral("closeSearch")), Qt::LeftButton);
    EXPECT_EQ(state.search().benchQuery(), std::nullopt);
}

TEST_F(BenchSearchTest, TwoWindowsKeepSeparateQueries)
{
    // Shares the app-wide state and the store with the first window, so a query kept in either
    // would show up in both.
    AppState other(wide, std::nullopt, std::nullopt);
    BenchSearchBar first(state, *context);
    BenchSearchBar second(other, *context);
    state.search().openSearch();
    other.search().openSearch();
    // Neither bar is shown; QTest sends the keys straight to the field, so no focus is needed.
    QTest::keyClicks(first.findChild<QLineEdit*>(QStringLiteral("benchQuery")), QStringLiteral("kiln"));
    EXPECT_EQ(state.search().benchQuery(), QStringLiteral("kiln"));
    // Open but empty: the other window's search was opened too and received none of the typing.
    EXPECT_EQ(other.search().benchQuery(), QString());
}

TEST_F(BenchSearchTest, RendersTheBarOverTheDemoBench)
{
    // Seeding takes the categories as an argument, so they are fetched first.
    const auto categories = SeedData::categoriesByName(*context);
    ASSERT_TRUE(categories.has_value());
    ASSERT_TRUE(SeedData::seedIfNeeded(*context, defaults, *categories, QDateTime::currentDateTimeUtc()).has_value());
    state.search().openSearch();
    // Set before the bar exists, so the bar has to pick up a query already under way when it is
    // built.
    state.search().setBenchQuery(QStringLiteral("site"));
    BenchSearchBar bar(state, *context);
    // Built over the bar and the app-wide state, whose theme and text scale change for each
    // picture.
    TavrinSceneRoot root(bar, wide);
    bar.resize(720, bar.sizeHint().height());
    bar.show();
    renderBenchScreens(bar, wide, QStringLiteral("search-bar"));
    // The count is part of the pictures only if the query was taken up, which this confirms.
    EXPECT_TRUE(bar.findChild<StyledLabel*>(QStringLiteral("matchCount"))->isVisible());
}
