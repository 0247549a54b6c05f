#include "app_state_fixture.h"

namespace {

using namespace Qt::StringLiterals;

const QUuid dragged = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);

class DragTest : public AppStateTest {
protected:
    void SetUp() override
    {
        state->drag().setMouseButtonsProbe([this] {
            ++looks;
            return held;
        });
    }

    // Waits until the watch has looked at the buttons `times` more times.
    bool letWatchLook(int times)
    {
        const int target = looks + times;
        return waitFor([&] { return looks >= target; });
    }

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

    bool held = true;
    int looks = 0;
    std::unique_ptr<AppState> state = makeState();
};

TEST_F(DragTest, ADragReleasedOverNoTargetIsClearedOnceTheButtonIsUp)
{
    state->drag().setDraggingProjectID(dragged);
    state->drag().setOverStage(Stage::ongoing);
    state->drag().watchDrag(&BenchDrag::endProjectDrag);
    ASSERT_TRUE(letWatchLook(3));
    EXPECT_EQ(state->drag().draggingProjectID(), dragged);
    EXPECT_TRUE(state->drag().isWatchingDrag());

    held = false;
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
    ASSERT_TRUE(letWatchLook(1));

    state->drag().endTaskDrag(); // the column's drop handler
    EXPECT_FALSE(state->drag().draggingTaskID());
    EXPECT_FALSE(state->drag().draggingFromDay());
    EXPECT_FALSE(state->drag().overTaskColumn());
    EXPECT_FALSE(state->drag().overPlannedDay());
    EXPECT_FALSE(state->drag().isOverPlanPool());
    held = false;
    ASSERT_TRUE(passPolls(3));
    EXPECT_EQ(calls, 0);
}

TEST_F(DragTest, ASecondDragReplacesTheFirstWatch)
{
    int first = 0;
    int second = 0;
    state->drag().watchDrag(counting(first));
    ASSERT_TRUE(letWatchLook(1));
    state->drag().watchDrag(counting(second));
    held = false;
    ASSERT_TRUE(waitFor([&] { return second == 1; }));
    ASSERT_TRUE(passPolls(2));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(DragTest, WithNoButtonHeldTheRoutineRunsAtTheFirstLookAfterTheCallReturns)
{
    held = false;
    int calls = 0;
    state->drag().watchDrag(counting(calls));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(state->drag().isWatchingDrag());
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(state->drag().isWatchingDrag());
}

TEST_F(DragTest, AWindowClosedDuringADragEndsTheWatchSilently)
{
    int calls = 0;
    state->drag().watchDrag(counting(calls));
    ASSERT_TRUE(letWatchLook(1));
    state.reset();
    held = false;
    ASSERT_TRUE(passPolls(3));
    EXPECT_EQ(calls, 0);
}

} // namespace
