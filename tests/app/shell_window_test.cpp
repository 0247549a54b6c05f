#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/menu_commands.h"
#include "app/shell_window.h"
#include "app/tavrin_link.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ShellWindowTest : public testing::Test {
protected:
    void SetUp() override { StoreHealth::shared().setInMemoryReason(std::nullopt); }
    void TearDown() override { StoreHealth::shared().setInMemoryReason(std::nullopt); }

    static std::unique_ptr<ModelContext> openStore()
    {
        auto context = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        return context ? std::move(*context) : nullptr;
    }

    QLabel* banner(const ShellWindow& window) const
    {
        return window.findChild<QLabel*>(QStringLiteral("inMemoryBanner"));
    }

    QAction* item(const ShellWindow& window, const QString& title) const
    {
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    std::unique_ptr<ModelContext> context = openStore();
};

TEST_F(ShellWindowTest, ABenchInMemoryIsAnnouncedForAsLongAsTheWindowIsOpen)
{
    ShellWindow window(state, *context, ShellWindow::Content::bench);
    window.show();
    ASSERT_NE(banner(window), nullptr);
    EXPECT_FALSE(banner(window)->isVisible());

    StoreHealth::shared().setInMemoryReason(QStringLiteral("The store is busy."));
    EXPECT_TRUE(banner(window)->isVisible());
    EXPECT_TRUE(banner(window)->text().contains(QStringLiteral("Nothing you change is being kept.")));
    EXPECT_TRUE(banner(window)->text().contains(QStringLiteral("The store is busy.")));

    // Saves that succeed, and a change of theme, leave it standing.
    StoreHealth::shared().clear();
    wide.setThemePreference(ThemePreference::light);
    EXPECT_TRUE(banner(window)->isVisible());
}

TEST_F(ShellWindowTest, AFailedSaveSaysEditsAreNotKeptUntilASaveSucceeds)
{
    StoreHealth::shared().clear();
    ShellWindow window(state, *context, ShellWindow::Content::bench);
    window.show();
    auto* failure = window.findChild<QLabel*>(QStringLiteral("saveFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isVisible());

    const StoreError full(StoreError::Kind::full, QStringLiteral("database or disk is full"));
    StoreHealth::shared().record(full, QStringLiteral("saving"));
    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Your edits are not being kept")));
    EXPECT_TRUE(failure->text().contains(full.message()));

    StoreHealth::shared().clear();
    EXPECT_FALSE(failure->isVisible());
}

// Renders the window with every warning it can show, in both themes and at
// both ends of the text scale, under screens/shell beside the test executable.
TEST_F(ShellWindowTest, RendersItsWarningsInEveryLook)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/shell");
    ASSERT_TRUE(QDir().mkpath(folder));
    StoreHealth::shared().setInMemoryReason(QStringLiteral("The store file could not be opened."));
    StoreHealth::shared().record(StoreError(StoreError::Kind::full, QStringLiteral("database or disk is full")),
                                 QStringLiteral("saving"));
    ShellWindow window(state, *context, ShellWindow::Content::bench);
    window.showAgentProblem(QStringLiteral("The data folder is read-only."));
    window.resize(900, 560);
    window.show();
    for (const auto& [theme, themeName] :
         {std::pair{ThemePreference::dark, "dark"}, {ThemePreference::light, "light"}}) {
        for (double scale : {1.0, 1.6}) {
            wide.setThemePreference(theme);
            wide.setTextScale(scale);
            QCoreApplication::processEvents();
            const QString file = QStringLiteral("%1/warnings-%2-%3.png")
                                     .arg(folder, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
            ASSERT_TRUE(window.grab().toImage().save(file)) << file.toStdString();
        }
    }
    for (const char* name : {"inMemoryBanner", "saveFailure"})
        EXPECT_TRUE(window.findChild<QLabel*>(QLatin1StringView(name))->isVisible()) << name;
    StoreHealth::shared().clear();
}

TEST_F(ShellWindowTest, TheBodyListsTheProjectsAndFollowsTheStore)
{
    ShellWindow window(state, *context, ShellWindow::Content::bench);
    auto* project =
        context->insert(ModelObject::make<Project>(QStringLiteral("Kiln Shed"), nullptr, Stage::planning, QString(),
                                                   QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    QCoreApplication::processEvents(); // the store announces changes once per turn
    auto* list = window.findChild<QListWidget*>(QStringLiteral("projects"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("Kiln Shed")));

    state.openLink(TavrinLink::project(project->id()));
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(ShellWindowTest, ACodeLinkOpensNothingAndIsNotKeptWaiting)
{
    ShellWindow window(state, *context, ShellWindow::Content::bench);
    state.openLink(TavrinLink::code(QStringLiteral("acme/widgets"), QStringLiteral("main")));
    EXPECT_FALSE(state.pendingCodeLink());
    EXPECT_FALSE(state.codeRequest());
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("acme/widgets")));
}

TEST_F(ShellWindowTest, UnderTheTestHostTheWindowShowsOnlyItsNote)
{
    ShellWindow window(state, *context, ShellWindow::Content::testHost);
    auto* note = qobject_cast<QLabel*>(window.centralWidget());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Tavrin is carrying the tests."));
    EXPECT_EQ(window.findChild<QListWidget*>(), nullptr);
}

TEST_F(ShellWindowTest, TextScaleItemsStepWithinTheirLimits)
{
    ShellWindow window(state, *context, ShellWindow::Content::bench);
    MenuCommands::install(window, state, {.quit = [] {}});
    QAction* bigger = item(window, QStringLiteral("Bigger"));
    QAction* smaller = item(window, QStringLiteral("Smaller"));
    QAction* actual = item(window, QStringLiteral("Actual Size"));
    ASSERT_TRUE(bigger && smaller && actual);
    EXPECT_FALSE(actual->isEnabled());

    wide.setTextScale(1.55);
    bigger->trigger();
    EXPECT_DOUBLE_EQ(wide.textScale(), 1.6);
    EXPECT_FALSE(bigger->isEnabled());

    wide.setTextScale(0.85);
    smaller->trigger();
    EXPECT_DOUBLE_EQ(wide.textScale(), 0.8);
    EXPECT_FALSE(smaller->isEnabled());

    actual->trigger();
    EXPECT_DOUBLE_EQ(wide.textScale(), 1.0);
    EXPECT_EQ(defaults.doubleValue(u"textScale"), 1.0);
}

TEST_F(ShellWindowTest, BackIsDisabledWithNothingToGoBackTo)
{
    ShellWindow window(state, *context, ShellWindow::Content::bench);
    MenuCommands::install(window, state, {.quit = [] {}});
    EXPECT_FALSE(item(window, QStringLiteral("Back"))->isEnabled());
    EXPECT_FALSE(MenuCommands::goBack(state));
}

TEST_F(ShellWindowTest, UpdatesItemIsOfferedOnlyWithAFeed)
{
    ShellWindow without(state, *context, ShellWindow::Content::bench);
    MenuCommands::install(without, state, {.quit = [] {}});
    EXPECT_EQ(item(without, QStringLiteral("Check for Updates\u2026")), nullptr);

    ShellWindow with(state, *context, ShellWindow::Content::bench);
    bool canCheck = false;
    MenuCommands::install(with, state,
                          {.quit = [] {}, .canCheckForUpdates = [&] { return canCheck; }, .checkForUpdates = [] {}});
    QAction* updates = item(with, QStringLiteral("Check for Updates\u2026"));
    ASSERT_NE(updates, nullptr);
    EXPECT_FALSE(updates->isEnabled());
}

} // namespace
