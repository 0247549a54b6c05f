#include "model/tavrin_package.h"
#include "stack/stack_color.h"
#include "stackview/confirm_badge.h"
#include "stackview/package_tile.h"
#include "stackview/tile_grid.h"
#include "support/render_screens.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A package as the dashboard shows it, from the fields a tile reads.
struct TileSpec {
    QString name = u"react"_s;
    std::optional<QString> installed = u"18.2.0"_s;
    std::optional<QString> latest = u"19.1.0"_s;
    std::optional<QString> skipped;
    QString summary = u"A library for web and native user interfaces"_s;
    std::optional<QDateTime> lastChecked;
};

PackageSnapshot tileSnapshot(const TileSpec& spec)
{
    auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), spec.name);
    package->setPackageName(spec.name);
    package->setRegistry(u"npm"_s);
    package->setInstalledVersion(spec.installed);
    package->setLatestVersion(spec.latest);
    package->setSkippedVersion(spec.skipped);
    package->setSummary(spec.summary);
    package->setLastChecked(spec.lastChecked);
    return PackageSnapshot(*package, {});
}

class PackageTileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LookScope::set(&window, galleryLook(Theme::dark, 1.0));
        window.resize(900, 600);
    }

    PackageTile* tile(const TileSpec& spec, PackageTile::Editing editing = PackageTile::Editing::off)
    {
        return new PackageTile(tileSnapshot(spec), editing, AccountEnvironment{}, [this] { ++removed; },
                               [this] { ++opened; }, &window);
    }

    QWidget window;
    int removed = 0;
    int opened = 0;
};

// The tile lays its own texts out: the name takes at most two lines, and a
// failed removal adds its reason below, which the grid's row follows.
TEST_F(PackageTileTest, TheTileIsAsTallAsItsTextsAndAFailureMakesItTaller)
{
    constexpr int width = 300;
    const QString word = u"formatter "_s;
    const int oneLine = tile({.name = u"zod"_s})->heightForWidth(width);
    const int twoLines = tile({.name = word.repeated(4)})->heightForWidth(width);
    EXPECT_GT(twoLines, oneLine);
    EXPECT_EQ(tile({.name = word.repeated(12)})->heightForWidth(width), twoLines) << "the name stops at two lines";

    // A long summary makes the content taller than the least height.
    auto* grid = new TileGrid(&window);
    PackageTile* failing = tile({.summary = word.repeated(20)}, PackageTile::Editing::on);
    grid->addTile(failing);
    grid->resize(width, grid->heightForWidth(width));
    window.show();
    const int before = failing->heightForWidth(width);
    ASSERT_GT(before, failing->minimumHeight());
    failing->pressRemove();
    failing->pressRemove();
    ASSERT_TRUE(failing->failure().has_value()) << "no session, so the removal fails at once";
    EXPECT_EQ(removed, 0);
    EXPECT_GT(failing->heightForWidth(width), before);
    EXPECT_TRUE(waitUntil([&] { return grid->heightForWidth(width) == failing->heightForWidth(width); }));
}

// The pill of a skipped version explains itself; the rest of the tile
// invites a click, and a click opens the package outside removal mode only.
TEST_F(PackageTileTest, TheSkippedPillSaysWhatWasSkippedAndAClickOpensOutsideRemovalMode)
{
    PackageTile* skipped = tile({.skipped = u"19.1.0"_s, .lastChecked = QDateTime::currentDateTimeUtc()});
    window.show();
    // As tall as a grid makes it in each look.
    renderScreens(*skipped, u"stack"_s, u"package-tile-skipped"_s, [&](Theme theme, double scale) {
        LookScope::set(&window, galleryLook(theme, scale));
        skipped->resize(300, std::max(skipped->minimumHeight(), skipped->heightForWidth(300)));
    });
    const auto helpAt = [&](QPoint at) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, skipped->mapToGlobal(at));
        QCoreApplication::sendEvent(skipped, &help);
        return QToolTip::isVisible() ? QToolTip::text() : skipped->toolTip();
    };
    // The pill leads the heading row, inside the tile's padding.
    EXPECT_EQ(helpAt({26, 28}), u"You skipped 19.1.0. Open the package to un-skip it."_s);
    EXPECT_EQ(helpAt({150, skipped->height() / 2}), u"Click for the analysis and the commands"_s);

    QTest::mouseClick(skipped, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // Removal mode comes to a tile already in its place, after the next one.
    PackageTile* next = tile({.name = u"zod"_s});
    next->show();
    skipped->setEditing(PackageTile::Editing::on);
    QTest::mouseClick(skipped, Qt::LeftButton);
    EXPECT_EQ(opened, 1) << "a click in removal mode opens nothing";
    ASSERT_NE(skipped->removeButton(), nullptr);
    EXPECT_TRUE(skipped->removeButton()->isVisible());
    // Keyboard alone: Tab goes from the tile to its own removal control, and
    // Space asks to be sure.
    QApplication::setActiveWindow(&window);
    skipped->setFocus(Qt::TabFocusReason);
    QTest::keyClick(skipped, Qt::Key_Tab);
    ASSERT_EQ(window.focusWidget(), skipped->removeButton());
    QTest::keyClick(skipped->removeButton(), Qt::Key_Space);
    EXPECT_TRUE(skipped->confirming());
}

// Tiles of one size share their grounds, and each jump still washes its own.
TEST_F(PackageTileTest, EachJumpWashesItsOwnGround)
{
    struct Case {
        const char* what;
        TileSpec spec;
        std::optional<PackageBump> bump;
    };
    for (const Case& c : {Case{"major", {.installed = u"1.0.0"_s, .latest = u"2.0.0"_s}, PackageBump::major},
                          Case{"minor", {.installed = u"1.0.0"_s, .latest = u"1.1.0"_s}, PackageBump::minor},
                          Case{"patch", {.installed = u"1.0.0"_s, .latest = u"1.0.1"_s}, PackageBump::patch},
                          Case{"current", {.installed = u"1.0.0"_s, .latest = u"1.0.0"_s}, std::nullopt}}) {
        SCOPED_TRACE(c.what);
        PackageTile* shown = tile(c.spec);
        ASSERT_EQ(shown->package().bump, c.bump);
        shown->resize(300, 240);
        QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(StackColor::stackDeep);
        QPainter(&expected).fillRect(expected.rect(), PackageTile::washOf(c.bump));
        // In the padding at the trailing edge, clear of every text.
        const QColor ground = shown->grab().toImage().pixelColor(290, 120);
        const QColor wanted = expected.pixelColor(0, 0);
        EXPECT_LE(std::abs(ground.red() - wanted.red()) + std::abs(ground.green() - wanted.green()) +
                      std::abs(ground.blue() - wanted.blue()),
                  3)
            << ground.name().toStdString() << " for " << wanted.name().toStdString();
    }
}

} // namespace
