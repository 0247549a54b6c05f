#include "cloud/run_together.h"

#include "support/wait_until.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using CloudStore::Step;
using CloudStore::StepEnd;
using CloudStore::SyncError;

namespace {

// How a step of a case ends: well or failing, at once (inside its start) or
// after the turns of the event loop given.
struct Ending {
    bool fails = false;
    int turnsLater = 0;
};

struct TogetherCase {
    const char* name;
    std::vector<Ending> steps;
    // Whether the run ends failing, and how many steps it started.
    bool fails;
    int started;
};

class RunTogether : public testing::TestWithParam<TogetherCase> {};

constexpr int mostTurns = 3;

// The barrier past every ending of a case: each turn's timer fires after
// those started before it.
void settle()
{
    for (int turn = 0; turn <= mostTurns; ++turn)
        ASSERT_TRUE(waitForNextTurn());
}

// Ends after `turns` turns of the event loop, each posted from the last.
void endLater(int turns, QObject* context, std::function<void()> end)
{
    if (turns == 0)
        return end();
    QTimer::singleShot(0, context, [turns, context, end = std::move(end)] { endLater(turns - 1, context, end); });
}

TEST_P(RunTogether, EndsOnceWhenAllEndedOrAtTheFirstFailure)
{
    const TogetherCase& row = GetParam();
    QObject context;
    int started = 0;
    QList<Step> steps;
    for (const Ending& ending : row.steps)
        steps.append([&started, &context, ending](StepEnd end) {
            ++started;
            endLater(ending.turnsLater, &context, [ending, end] {
                end(ending.fails ? std::optional(SyncError{SupabaseError::of(SupabaseError::Kind::notConfigured)})
                                 : std::nullopt);
            });
        });
    int ended = 0;
    std::optional<SyncError> failure;
    CloudStore::runTogether(steps, &context, [&](std::optional<SyncError> end) {
        ++ended;
        failure = std::move(end);
    });
    ASSERT_TRUE(waitUntil([&] { return ended > 0; }));
    // Every step still under way has ended by now: none reports twice.
    settle();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(failure.has_value(), row.fails);
    EXPECT_EQ(started, row.started);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunTogether,
    testing::Values(TogetherCase{"None", {}, false, 0},
                    TogetherCase{"AllAtOnce", {{}, {}, {}}, false, 3},
                    // The last to be started lands first; the run waits for the slowest.
                    TogetherCase{"LandingInReverse", {{.turnsLater = 3}, {.turnsLater = 2}, {.turnsLater = 1}}, false, 3},
                    TogetherCase{"AFailureWhileOthersWait",
                                 {{.turnsLater = 2}, {.fails = true, .turnsLater = 1}, {.turnsLater = 3}},
                                 true,
                                 3},
                    TogetherCase{"TwoFailures", {{.fails = true, .turnsLater = 1}, {.fails = true, .turnsLater = 2}}, true, 2},
                    // A step that fails as it starts leaves the later ones unstarted.
                    TogetherCase{"AFailureAtOnce", {{.turnsLater = 1}, {.fails = true}, {}, {}}, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunTogetherContext, AGoneContextHearsNothing)
{
    auto context = std::make_unique<QObject>();
    QObject timers;
    bool heard = false;
    int started = 0;
    QList<Step> steps(2, [&](StepEnd end) {
        ++started;
        QTimer::singleShot(0, &timers, [end] { end(std::nullopt); });
    });
    CloudStore::runTogether(steps, context.get(), [&](std::optional<SyncError>) { heard = true; });
    context.reset();
    settle();
    EXPECT_EQ(started, 2);
    EXPECT_FALSE(heard);
}

} // namespace
