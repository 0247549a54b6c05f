/*
 * Checks when a watched drag is ended without a drop, by driving a window and the timers of a
 * window state. The fixture holds the left button down before each test and lets it go afterwards
 * if the test has not. A test starts a watch with an end routine, runs the event loop for a number
 * of polls, and releases the button where its case needs it. The button must be down before
 * watchDrag() is called, or the routine runs at the first look.
 */
#include "app_state_fixture.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace {

using namespace Qt::StringLiterals;

const QUuid dragged = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);

// The mouse is the platform's own: a button pressed and released on a window
// shown off screen, as a person's drag starts and ends.
class DragTest : public AppStateTest {
protected:
    void SetUp() override
    {
        window.resize(200, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
        // If the platform ignored the press, the watches below would end at once for the wrong
        // reason.
        ASSERT_NE(QGuiApplication::mouseButtons(), Qt::NoButton);
    }

    void TearDown() override
    {
        // The button state belongs to the application and not to the window, so a press left over
        // would reach the next test.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            release();
    }

    void release() { QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20)); }

    // The barrier before checking that a watch that has gone did nothing.
    static bool passPolls(int times) { return passTimersDueWithin(times * BenchDrag::pollInterval); }

    // An end routine that counts its calls and then ends the drag as the
    // project board's would.
    std::function<void(BenchDrag&)> counting(int& calls)
    {
        return [&calls](BenchDrag& drag) {
            ++calls;
            drag.endProjectDrag();
        };
    }

    QWidget window;
    std::unique_ptr<AppState> state = makeState();
};

TEST_F(DragTest, ADragReleasedOverNoTargetIsClearedOnceTheButtonIsUp)
{
    state->drag().setDraggingProjectID(dragged);
    state->drag().setOverStage(Stage::ongoing);
    state->drag().watchDrag(&BenchDrag::endProjectDrag);
    ASSERT_TRUE(passPolls(3));
    EXPECT_EQ(state->drag().draggingProjectID(), dragged);
    EXPECT_TRUE(state->drag().isWatchingDrag());

    release();
    ASSERT_TRUE(waitFor([&] { return !state->drag().draggingProjectID(); }));
    EXPECT_FALSE(state->drag().overStage());
    EXPECT_FALSE(state->drag().isWatchingDrag());
}

TEST_F(DragTest, ADropHandlerEndsTheDragAndTheWatchNeverCallsItsRoutine)
{
    int calls = 0;
    state->drag().setDraggingTaskID(dragged);
    state->drag().setDraggingFromDay(QDateTime::currentDateTimeUtc());
    state->drag().setOverTaskColumn(TaskColumn::doing);
    state->drag().setOverPlannedDay(QDateTime::currentDateTimeUtc());
    state->drag().setIsOverPlanPool(true);
    state->drag().watchDrag(counting(calls));
    ASSERT_TRUE(passPolls(1));

    state->drag().endTaskDrag(); // the column's drop handler
    EXPECT_FALSE(state->drag().draggingTaskID());
    EXPECT_FALSE(state->drag().draggingFromDay());
    EXPECT_FALSE(state->drag().overTaskColumn());
    EXPECT_FALSE(state->drag().overPlannedDay());
    EXPECT_FALSE(state->drag().isOverPlanPool());
    release();
    ASSERT_TRUE(passPolls(3));
    EXPECT_EQ(calls, 0);
}

TEST_F(DragTest, ASecondDragReplacesTheFirstWatch)
{
    int first = 0;
    int second = 0;
    state->drag().watchDrag(counting(first));
    ASSERT_TRUE(passPolls(1));
    // The button is still down here, so neither routine has run. The two polls after the second
    // routine's call leave time for a late call of the first or a repeat of the second.
    state->drag().watchDrag(counting(second));
    release();
    ASSERT_TRUE(waitFor([&] { return second == 1; }));
    ASSERT_TRUE(passPolls(2));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(DragTest, WithNoButtonHeldTheRoutineRunsAtTheFirstLookAfterTheCallReturns)
{
    release();
    int calls = 0;
    state->drag().watchDrag(counting(calls));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(state->drag().isWatchingDrag());
    // The first look needs only a turn of the event loop, not a whole poll interval.
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(state->drag().isWatchingDrag());
}

TEST_F(DragTest, AWindowClosedDuringADragEndsTheWatchSilently)
{
    int calls = 0;
    state->drag().watchDrag(counting(calls));
    ASSERT_TRUE(passPolls(1));
    // The watch goes with its window state. The polls afterwards would let a timer that outlived
    // it fire and raise the count.
    state.reset();
    release();
    ASSERT_TRUE(passPolls(3));
    EXPECT_EQ(calls, 0);
}

} // namespace
