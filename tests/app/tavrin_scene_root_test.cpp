#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "platform/defaults.h"
#include "ui/palette.h"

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

} // namespace
