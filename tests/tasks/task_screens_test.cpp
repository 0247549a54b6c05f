#include "project/project_screen_fixture.h"

#include "model/demo_bench.h"
#include "tasks/task_board.h"
#include "time/time_keeper.h"
#include "ui/tint.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace {

// Renders the task board of the demo bench's busiest project in both themes
// and at both ends of the text scale, under screens/boards beside the test
// executable, for a person to look at.
class TaskScreensTest : public ProjectScreenTest {
protected:
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        auto categories = SeedData::categoriesByName(*context);
        ASSERT_TRUE(categories);
        ASSERT_TRUE(SeedData::seedIfNeeded(*context, defaults, *categories, QDateTime::currentDateTimeUtc()));
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/boards");
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    QString folder;
    TimeKeeper clock{*context, defaults};
};

TEST_F(TaskScreensTest, RendersTheTaskBoard)
{
    QList<Project*> projects = context->fetch<Project>().value();
    ASSERT_FALSE(projects.isEmpty());
    Project* busiest = *std::ranges::max_element(projects, {}, [](const Project* p) { return p->liveTasks().size(); });
    host.resize(1280, 780);
    host.show();
    TaskBoard board(state, *context, clock, *busiest, &host);
    board.resize(host.size());
    board.show();
    for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
        for (double scale : {1.0, 1.6}) {
            LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, scale});
            board.rebuild();
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            const QString file = QStringLiteral("%1/task-board-%2-%3.png")
                                     .arg(folder, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
            ASSERT_TRUE(board.grab().toImage().save(file)) << file.toStdString();
        }
    }
}

} // namespace
