#include "project/project_screen_fixture.h"

#include "agentapi/agent_changes.h"
#include "board/agent_change_strip.h"
#include "board/board_type_filter.h"
#include "board/board_view.h"
#include "board/closing_note_form.h"
#include "model/demo_bench.h"
#include "platform/store/store_health.h"
#include "ui/tint.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>

#include <functional>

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

    // `onLook` runs after each look is set, for what a test paints by hand.
    void renderEveryLook(QWidget& widget, const QString& name, const std::function<void(Theme)>& onLook = {})
    {
        for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
            for (double scale : {1.0, 1.6}) {
                LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, scale});
                if (onLook)
                    onLook(theme);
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

TEST_F(BoardScreensTest, RendersTheTypeFilterWithACategoryChosen)
{
    host.show();
    QList<Category*> categories = context->fetch<Category>().value();
    std::ranges::sort(categories, {}, &Category::sortIndex);
    ASSERT_FALSE(categories.isEmpty());
    state.setBoardCategoryID(categories.first()->id());
    BoardTypeFilter filter(state, &host);
    filter.setCategories(categories);
    filter.show();
    renderEveryLook(filter, QStringLiteral("type-filter"), [&filter](Theme) { filter.adjustSize(); });
}

TEST_F(BoardScreensTest, RendersTheAgentChangeStrip)
{
    host.show();
    AgentChanges changes;
    const AgentChanges::Revert revert = [] { return std::optional<QString>(); };
    changes.record(QStringLiteral("claude-code"), QStringLiteral("moved “Ship the board view” to Review"), revert);
    changes.record(QStringLiteral("claude-code"), QStringLiteral("added the task “Write the release notes”"), revert);
    AgentChangeStrip strip(changes, &host);
    strip.resize(1280, strip.sizeHint().height());
    renderEveryLook(strip, QStringLiteral("agent-change-strip"),
                    [&strip](Theme) { strip.resize(1280, strip.sizeHint().height()); });
}

TEST_F(BoardScreensTest, RendersTheClosingNote)
{
    host.resize(1280, 780);
    host.show();
    const QList<Project*> projects = context->fetch<Project>().value();
    const auto finished = std::ranges::find_if(projects, [](const Project* p) { return p->isFinished(); });
    ASSERT_NE(finished, projects.end());
    // On the ground colour, as in the modal's card.
    QWidget card(&host);
    card.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ClosingNoteForm(state, *context, **finished));
    card.setFixedWidth(ClosingNoteForm::modalWidth);
    card.show();
    renderEveryLook(card, QStringLiteral("closing-note"), [&card](Theme theme) {
        QPalette ground = card.palette();
        ground.setColor(QPalette::Window, Palette::of(theme, Tint::tavrin).bg);
        card.setPalette(ground);
        card.adjustSize();
    });
}

} // namespace
