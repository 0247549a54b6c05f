#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "platform/defaults.h"
#include "support/wait_until.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/look_scope.h"
#include "ui/palette.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Menus, message boxes and tooltips are windows of their own; they take the
// kit's colours of the current look as the window does, also a menu made
// before the look changed and opened after.
TEST(TavrinSceneRoot, MenusMessageBoxesAndTooltipsFollowTheLook)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.ini")));
    AppWide wide(defaults);
    QWidget window;
    new TavrinSceneRoot(window, wide);
    QMenu earlier(&window);
    for (const ThemePreference preference : {ThemePreference::light, ThemePreference::dark}) {
        wide.setThemePreference(preference);
        const Palette& palette = wide.palette();
        SCOPED_TRACE(preference == ThemePreference::light ? "light" : "dark");
        QMenu menu(&window);
        QMessageBox box(&window);
        earlier.popup(QPoint(0, 0));
        for (const QWidget* popup : std::initializer_list<const QWidget*>{&earlier, &menu, &box}) {
            EXPECT_EQ(popup->palette().color(QPalette::Window), palette.bg) << popup->metaObject()->className();
            EXPECT_EQ(popup->palette().color(QPalette::WindowText), palette.ink) << popup->metaObject()->className();
        }
        earlier.hide();
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), palette.panel);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), palette.ink);
    }
}

// The desktop's wish for less motion reaches every widget of the window with
// its look, and leaves it when the desktop takes it back.
TEST(TavrinSceneRoot, TheDesktopsMotionReachesTheWindowsLook)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.ini")));
    AppWide wide(defaults);
    QWidget window;
    auto* inner = new QWidget(&window);
    new TavrinSceneRoot(window, wide);
    for (const Motion motion : {Motion::reduced, Motion::full}) {
        wide.setSystemMotion(motion);
        EXPECT_EQ(LookScope::of(inner).motion, motion);
    }
}

// Menus and tooltips take the kit's text at the current text scale, also a
// menu made before the scale or the look changed; both stand in the kit's
// hairline, a tooltip with room around its text, in both looks.
TEST(TavrinSceneRoot, MenusAndTooltipsTakeTheKitsTextAndFrame)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.ini")));
    AppWide wide(defaults);
    QWidget window;
    window.resize(200, 100);
    new TavrinSceneRoot(window, wide);
    window.show();
    QMenu earlier(&window);
    earlier.addAction(QStringLiteral("Undo Move to Building"));
    for (const ThemePreference preference : {ThemePreference::light, ThemePreference::dark}) {
        for (const double scale : {1.6, 1.0}) {
            wide.setThemePreference(preference);
            wide.setTextScale(scale);
            SCOPED_TRACE(testing::Message() << (preference == ThemePreference::light ? "light " : "dark ") << scale);
            const QFont text = GSFontModifier{GSFont::body, scale}.font();
            QMenu menu(&window);
            menu.addAction(earlier.actions().constFirst()->text());
            for (const QMenu* popup : {&earlier, &menu}) {
                EXPECT_EQ(popup->font().family().toStdString(), text.family().toStdString());
                EXPECT_EQ(popup->font().pixelSize(), text.pixelSize());
            }
            // The menu made before opens as large as one made now.
            earlier.popup(QPoint(0, 0));
            EXPECT_EQ(earlier.size(), menu.sizeHint());
            const QImage drawn = earlier.grab().toImage();
            EXPECT_EQ(drawn.pixelColor(0, drawn.height() / 2), wide.palette().rule) << "the menu's frame";
            earlier.hide();

            QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), QStringLiteral("Edit"), &window);
            QLabel* tip = nullptr;
            ASSERT_TRUE(waitUntil([&tip] {
                for (QWidget* candidate : QApplication::topLevelWidgets())
                    if (candidate->inherits("QTipLabel") && candidate->isVisible())
                        tip = static_cast<QLabel*>(candidate);
                return tip != nullptr;
            }));
            EXPECT_EQ(tip->font().pixelSize(), text.pixelSize());
            // A third of a line of room around the text, inside the frame.
            EXPECT_GE(tip->margin(), QFontMetrics(text).height() / 3);
            const QImage image = tip->grab().toImage();
            EXPECT_EQ(image.pixelColor(0, image.height() / 2), wide.palette().rule);
            QToolTip::hideText();
            ASSERT_TRUE(waitUntil([tip] { return !tip->isVisible(); }));
        }
    }
}

} // namespace
