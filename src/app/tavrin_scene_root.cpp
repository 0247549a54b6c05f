#include "app/tavrin_scene_root.h"

#include "app/app_wide.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/look_scope.h"
#include "ui/standard_palette.h"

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
}

void TavrinSceneRoot::apply()
{
    if (!window_)
        return;
    const Look look{wide_.palette(), wide_.theme(), wide_.textScale()};
    window_->setPalette(standardPalette(look));
    window_->setFont(GSFontModifier{GSFont::label, look.textScale}.font());
    LookScope::set(window_, look);
}
