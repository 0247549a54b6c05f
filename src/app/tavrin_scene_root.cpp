#include "app/tavrin_scene_root.h"

#include "app/app_wide.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/look_scope.h"
#include "ui/screen_fit.h"
#include "ui/standard_palette.h"

#include <QApplication>
#include <QToolTip>

TavrinSceneRoot::TavrinSceneRoot(QWidget& window, AppWide& wide) : QObject(&window), window_(&window), wide_(wide)
{
    connect(&wide_, &AppWide::changed, this, [this](AppWide::Field field) {
        switch (field) {
        case AppWide::Field::themePreference:
        case AppWide::Field::systemTheme:
        case AppWide::Field::tint:
        case AppWide::Field::textScale:
            apply();
            break;
        default:
            break;
        }
    });
    apply();
    ScreenFit::install(window);
}

void TavrinSceneRoot::apply()
{
    if (!window_)
        return;
    const Look look{wide_.palette(), wide_.theme(), wide_.textScale()};
    const QPalette palette = standardPalette(look);
    window_->setPalette(palette);
    // Menus, tooltips, message boxes and file dialogs are windows of their
    // own, which take the application's palette rather than their parent's.
    // Every window has the one app-wide look, so the application carries it;
    // one made before, such as a menu of the menu bar, is given it here, as Qt
    // tells only windows already on screen of a new palette.
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    for (QWidget* child : window_->findChildren<QWidget*>())
        if (child->isWindow())
            child->setPalette(palette);
    window_->setFont(GSFontModifier{GSFont::label, look.textScale}.font());
    LookScope::set(window_, look);
}
