#include "project/project_screen_fixture.h"

#include "board/board_view.h"
#include "model/demo_bench.h"
#include "platform/store/store_health.h"
#include "ui/tint.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace {

// Renders the board's screens from the demo bench, in both themes and at both
// ends of the text scale, under screens/boards beside the test executable, for
// a person to look at.
class BoardScreensTest : public ProjectScreenTest {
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

    void renderEveryLook(QWidget& widget, const QString& name)
    {
        for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
            for (double scale : {1.0, 1.6}) {
                LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, scale});
                for (int i = 0; i < 4; ++i) {
                    QCoreApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                }
                const QString file =
                    QStringLiteral("%1/%2-%3-%4.png")
                        .arg(folder, name, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
                ASSERT_TRUE(widget.grab().toImage().save(file)) << file.toStdString();
            }
        }
    }

    QString folder;
};

TEST_F(BoardScreensTest, RendersTheBoard)
{
    host.resize(1280, 780);
    host.show();
    BoardView board(state, *context, &host);
    board.resize(host.size());
    board.show();
    renderEveryLook(board, QStringLiteral("project-board"));
}

} // namespace
