#include "platform/step_recipe.h"

#include <QList>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// What the test recipe waits for: each ask is held until the test answers it.
struct HeldAsks {
    QList<std::function<void(int)>> asks;

    void answer(int value) { asks.takeFirst()(value); }
};

struct Seen {
    QStringList steps;
    std::optional<int> sum;
    bool freed = false;
};

// Waits for two numbers, one step each, and gives their sum.
class Adding : public StepRecipe<Adding> {
public:
    static RecipeRun start(HeldAsks& held, Seen& seen, const QObject* context)
    {
        return begin(&Adding::askFirst, held, seen, context);
    }
    ~Adding() { m_seen.freed = true; }

private:
    friend StepRecipe;

    Adding(HeldAsks& held, Seen& seen, const QObject* context) : StepRecipe(context), m_held(held), m_seen(seen) {}

    void askFirst() { m_held.asks.append(next(&Adding::askSecond)); }
    void askSecond(int first)
    {
        m_seen.steps.append(QStringLiteral("second"));
        m_held.asks.append(next([first](Adding& adding, int second) { adding.add(first, second); }));
    }
    void add(int first, int second)
    {
        m_seen.steps.append(QStringLiteral("add"));
        m_seen.sum = first + second;
    }

    HeldAsks& m_held;
    Seen& m_seen;
};

enum class Ending { none, cancel, contextGone, askDropped };

// Wherever it ends, a recipe runs no step after that, answers nothing, and
// is freed once the step it waited on is answered or dropped; a cancel after
// the end changes nothing.
TEST(StepRecipeTest, EndedRecipeRunsNoLaterStepAndIsFreed)
{
    const struct {
        const char* name;
        Ending ending;
        int endsAfterAnswers;
        QStringList steps;
        std::optional<int> sum;
    } cases[] = {
        {"runs to the end", Ending::none, 0, {QStringLiteral("second"), QStringLiteral("add")}, 3},
        {"cancelled before the first answer", Ending::cancel, 0, {}, std::nullopt},
        {"cancelled before the second answer", Ending::cancel, 1, {QStringLiteral("second")}, std::nullopt},
        {"context gone before the first answer", Ending::contextGone, 0, {}, std::nullopt},
        {"context gone before the second answer", Ending::contextGone, 1, {QStringLiteral("second")}, std::nullopt},
        {"first ask dropped unanswered", Ending::askDropped, 0, {}, std::nullopt},
        {"second ask dropped unanswered", Ending::askDropped, 1, {QStringLiteral("second")}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto context = std::make_unique<QObject>();
        HeldAsks held;
        Seen seen;
        const RecipeRun run = Adding::start(held, seen, context.get());
        for (int answered = 0; !held.asks.isEmpty(); ++answered) {
            if (answered == c.endsAfterAnswers) {
                switch (c.ending) {
                case Ending::none:
                    break;
                case Ending::cancel:
                    run.cancel();
                    break;
                case Ending::contextGone:
                    context.reset();
                    break;
                case Ending::askDropped:
                    held.asks.clear();
                    continue;
                }
            }
            held.answer(answered + 1);
        }
        run.cancel();
        EXPECT_EQ(seen.steps, c.steps) << c.name;
        EXPECT_EQ(seen.sum, c.sum) << c.name;
        EXPECT_TRUE(seen.freed) << c.name;
    }
}

} // namespace
