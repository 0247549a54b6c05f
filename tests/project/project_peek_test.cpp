/*
 * Checks the quick look at a project: its size, the task board inside it, the ways to close it and
 * the jump to the full page. The tests make a project in the store, open the quick look on it
 * through makePeek, then resize, click, type or remove the project. Whether it counts as open is
 * read from peekProjectID in the shared looks state and not from the widget.
 */
#include "project_screen_fixture.h"

#include "model/bench_save.h"
#include "project/project_detail_view.h"
#include "project/project_peek.h"
#include "screenkit/back_button.h"
#include "support/wait_until.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/task_board_maker.h"
#include "tasks/task_card.h"

#include <QTest>

namespace {

class ProjectPeekTest : public ProjectScreenTest {
protected:
    // The peek is a child of host, which owns it. As the fixture's last member, host is destroyed
    // first, so the peek is gone before the store and state it was given. The event pass lets the
    // layout settle, so callers can read sizes at once.
    ProjectPeek* makePeek(Project* project)
    {
        state.looks().setPeekProjectID(project->id());
        auto* peek = new ProjectPeek(state, *context, taskBoardMaker(state, *context, *clock), project->id(), &host);
        host.show();
        peek->show();
        QCoreApplication::processEvents();
        return peek;
    }

    QWidget* button(ProjectPeek& peek, const char* name) { return peek.findChild<QWidget*>(QString::fromLatin1(name)); }
};

TEST_F(ProjectPeekTest, TheCardAndPageFitTheRoomTheWindowOffers)
{
    // The width leaves 64 free up to a cap of 1040: 900 gives 836, while 1200 would give 1136 and
    // is capped. The result is before scaling, so at 1.5 the cap comes to 1560.
    EXPECT_DOUBLE_EQ(ProjectPeek::cardWidthFor(1200, 1), 1040);
    EXPECT_DOUBLE_EQ(ProjectPeek::cardWidthFor(900, 1), 836);
    EXPECT_DOUBLE_EQ(ProjectPeek::cardWidthFor(2000, 1.5) * 1.5, 1560);
    // The height leaves 220 free up to a cap of 620: 700 gives 480, while 1000 would give 780 and
    // is capped. The host starts 800 high, hence the 580 below.
    EXPECT_DOUBLE_EQ(ProjectPeek::pageHeightFor(700, 1), 480);
    EXPECT_DOUBLE_EQ(ProjectPeek::pageHeightFor(1000, 1), 620);

    ProjectPeek* peek = makePeek(makeProject(QStringLiteral("Harbor")));
    EXPECT_EQ(peek->card()->width(), 1040);
    EXPECT_EQ(peek->page()->height(), 580);
    EXPECT_EQ(peek->page()->findChild<BackButton*>(), nullptr);
    host.resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(peek->card()->width(), 836);
    EXPECT_EQ(peek->page()->height(), 480);
}

TEST_F(ProjectPeekTest, TheQuickLookShowsTheProjectsTaskBoard)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    makeTask(project, QStringLiteral("Wire the lamps"), TaskColumn::doing);
    ProjectPeek* peek = makePeek(project);
    auto* board = peek->page()->findChild<TaskBoard*>();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->columns().size(), 4);
    const TaskBoardColumn* doing = board->columns()[1];
    EXPECT_EQ(doing->column(), TaskColumn::doing);
    ASSERT_EQ(doing->cards().size(), 1);
    EXPECT_EQ(doing->cards().front()->titleText(), QStringLiteral("Wire the lamps"));
    EXPECT_TRUE(board->isVisible());
}

TEST_F(ProjectPeekTest, ReturnIsDoneOnlyWhileNoOtherModalIsUp)
{
    ProjectPeek* peek = makePeek(makeProject(QStringLiteral("Harbor")));
    QTest::mouseClick(button(*peek, "peekNewTask"), Qt::LeftButton);
    EXPECT_EQ(state.modals().creating(), BenchModals::Creating::task);
    EXPECT_FALSE(state.modals().creatingForDay());
    ASSERT_TRUE(state.looks().peekProjectID());

    // The new-task modal is still marked as up, so Return must leave the quick look open.
    QTest::keyClick(peek, Qt::Key_Return);
    EXPECT_TRUE(state.looks().peekProjectID());

    state.modals().setCreating(std::nullopt);
    QTest::keyClick(peek, Qt::Key_Return);
    EXPECT_FALSE(state.looks().peekProjectID());
}

TEST_F(ProjectPeekTest, DoneAndTheFrameCloseIt)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    ProjectPeek* peek = makePeek(project);
    QTest::mouseClick(button(*peek, "peekDone"), Qt::LeftButton);
    EXPECT_FALSE(state.looks().peekProjectID());

    state.looks().setPeekProjectID(project->id());
    // The same widget takes Escape after Done, so closing may clear the ID but must not delete the
    // widget on the spot.
    QTest::keyClick(peek, Qt::Key_Escape);
    EXPECT_FALSE(state.looks().peekProjectID());
}

TEST_F(ProjectPeekTest, OpenOnTheBoardLandsOnThePageInThePlanningSection)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    // Starts in another section, so that landing in planning shows a real change.
    state.place().setBenchSection(BenchSection::code);
    ProjectPeek* peek = makePeek(project);
    QTest::mouseClick(button(*peek, "peekOpenOnBoard"), Qt::LeftButton);
    EXPECT_EQ(state.place().benchSection(), BenchSection::planning);
    EXPECT_EQ(state.place().openProjectID(), project->id());
    EXPECT_FALSE(state.looks().peekProjectID());
}

TEST_F(ProjectPeekTest, AProjectThatLeavesTheStoreClosesTheQuickLook)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    ASSERT_TRUE(saveBench(*context));
    makePeek(project);
    context->remove(project);
    // Polls with a wait, so the closing need not happen inside remove itself.
    ASSERT_TRUE(waitUntil([&] { return !state.looks().peekProjectID(); }));
}

} // namespace
