#include "project/project_screen_fixture.h"

#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/demo_bench.h"
#include "model/week.h"
#include "tasks/day_column.h"
#include "tasks/week_card_list.h"
#include "tasks/week_pool_cache.h"
#include "tasks/week_view.h"
#include "ui/tint.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace {

// Renders the week plan empty, busy with the demo bench planned across the
// week, and with a search, in both themes and at both ends of the text scale,
// under screens/week-time beside the test executable, for a person to look at.
class WeekScreensTest : public ProjectScreenTest {
protected:
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/week-time");
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    void seedBusyWeek()
    {
        auto categories = SeedData::categoriesByName(*context);
        ASSERT_TRUE(categories);
        ASSERT_TRUE(SeedData::seedIfNeeded(*context, defaults, *categories, QDateTime::currentDateTimeUtc()));
        QList<ProjectTask*> tasks = context->fetch<ProjectTask>(StoreRequest{}).value();
        tasks.removeIf([](const ProjectTask* t) { return t->column() == TaskColumn::done; });
        ASSERT_GE(tasks.size(), 12);
        const Calendar calendar = Calendar::current();
        const Week week(QDateTime::currentDateTimeUtc(), calendar);
        const auto planOn = [&](ProjectTask* task, const QDateTime& day) {
            BenchActions::planTask(*task, day, TaskPlacement::end(),
                                   BenchActions::tasksPlanned(day, *context, calendar),
                                   BenchActions::Leaving::nothing(), *context, calendar);
        };
        for (int i = 0; i < 9; ++i)
            planOn(tasks[i], week.days()[i % 5]);
        // One on two days, one finished on its day, one left over from last week.
        planOn(tasks[0], week.days()[3]);
        BenchActions::toggleDone(*tasks[4]);
        planOn(tasks[9], week.shifted(-1, calendar).days()[2]);
        tasks[10]->setDue(week.days()[4]);
        ASSERT_TRUE(saveBench(*context));
    }

    void render(const QString& name)
    {
        host.resize(1440, 860);
        host.show();
        WeekPoolCache stored(*context);
        WeekView view(state, *context, stored, &host);
        view.resize(host.size());
        view.show();
        for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
            for (double scale : {1.0, 1.6}) {
                LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, scale});
                view.refresh();
                for (int i = 0; i < 4; ++i) {
                    QCoreApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                }
                const QString file =
                    QStringLiteral("%1/week-%2-%3-%4.png")
                        .arg(folder, name, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
                ASSERT_TRUE(view.grab().toImage().save(file)) << file.toStdString();
                // A card cut short or padded out shows as a clipped title.
                for (DayColumn* day : view.days())
                    for (WeekCard* card : day->list()->cards())
                        EXPECT_EQ(card->height(), card->heightForWidth(card->width())) << card->titleText().toStdString();
            }
        }
    }

    QString folder;
};

TEST_F(WeekScreensTest, RendersTheWeekPlan)
{
    render(QStringLiteral("empty"));
    seedBusyWeek();
    render(QStringLiteral("busy"));
    state.search().setBenchQuery(QStringLiteral("the"));
    render(QStringLiteral("search"));
}

} // namespace
