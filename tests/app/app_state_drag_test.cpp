#include "app_state_fixture.h"

namespace {

using namespace Qt::StringLiterals;

const QUuid dragged = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);

class DragTest : public AppStateTest {
protected:
    void SetUp() override
    {
        state->setMouseButtonsProbe([this] {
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
    static bool passPolls(int times) { return passTimersDueWithin(times * AppState::dragPollInterval); }

    // An end routine that counts its calls and then ends the drag as the
    // project board's would.
    std::function<void(AppState&)> counting(int& calls)
    {
        return [&calls](AppState& s) {
            ++calls;
            s.endProjectDrag();
        };
    }

    bool held = true;
    int looks = 0;
    std::unique_ptr<AppState> state = makeState();
};

TEST_F(DragTest, ADragReleasedOverNoTargetIsClearedOnceTheButtonIsUp)
{
    state->setDraggingProjectID(dragged);
    state->setOverStage(Stage::ongoing);
    state->watchDrag(&AppState::endProjectDrag);
    ASSERT_TRUE(letWatchLook(3));
    EXPECT_EQ(state->draggingProjectID(), dragged);
    EXPECT_TRUE(state->isWatchingDrag());

    held = false;
    ASSERT_TRUE(waitFor([&] { return !state->draggingProjectID(); }));
    EXPECT_FALSE(state->overStage());
    EXPECT_FALSE(state->isWatchingDrag());
}

TEST_F(DragTest, ADropHandlerEndsTheDragAndTheWatchNeverCallsItsRoutine)
{
    int calls = 0;
    state->setDraggingTaskID(dragged);
    state->setDraggingFromDay(QDateTime::currentDateTimeUtc());
    state->setOverTaskColumn(TaskColumn::doing);
    state->setOverPlannedDay(QDateTime::currentDateTimeUtc());
    state->setIsOverPlanPool(true);
    state->watchDrag(counting(calls));
    ASSERT_TRUE(letWatchLook(1));

    state->endTaskDrag(); // the column's drop handler
    EXPECT_FALSE(state->draggingTaskID());
    EXPECT_FALSE(state->draggingFromDay());
    EXPECT_FALSE(state->overTaskColumn());
    EXPECT_FALSE(state->overPlannedDay());
    EXPECT_FALSE(state->isOverPlanPool());
    held = false;
    ASSERT_TRUE(passPolls(3));
    EXPECT_EQ(calls, 0);
}

TEST_F(DragTest, ASecondDragReplacesTheFirstWatch)
{
    int first = 0;
    int second = 0;
    state->watchDrag(counting(first));
    ASSERT_TRUE(letWatchLook(1));
    state->watchDrag(counting(second));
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
    state->watchDrag(counting(calls));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(state->isWatchingDrag());
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(state->isWatchingDrag());
}

TEST_F(DragTest, AWindowClosedDuringADragEndsTheWatchSilently)
{
    int calls = 0;
    state->watchDrag(counting(calls));
    ASSERT_TRUE(letWatchLook(1));
    state.reset();
    held = false;
    ASSERT_TRUE(passPolls(3));
    EXPECT_EQ(calls, 0);
}

} // namespace
