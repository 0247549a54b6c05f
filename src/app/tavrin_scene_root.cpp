#include "app/tavrin_scene_root.h"

#include "app/app_wide.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/kit_style.h"
#include "ui/look_scope.h"
#include "ui/outside_text.h"
#include "ui/screen_fit.h"
#include "ui/standard_palette.h"

#include <QApplication>
#include <QMenu>
#include <QToolTip>

TavrinSceneRoot::TavrinSceneRoot(QWidget& window, AppWide& wide) : QObject(&window), m_window(&window), m_wide(wide)
{
    connect(&m_wide, &AppWide::changed, this, [this](AppWide::Field field) {
        switch (field) {
        case AppWide::Field::themePreference:
        case AppWide::Field::systemTheme:
        case AppWide::Field::systemMotion:
        case AppWide::Field::tint:
        case AppWide::Field::textScale:
            apply();
            break;
        case AppWide::Field::listSort:
        case AppWide::Field::listSortAscending:
        case AppWide::Field::isReadingPackages:
        case AppWide::Field::packagesNote:
        case AppWide::Field::packagesToken:
        case AppWide::Field::packagesReadPending:
        case AppWide::Field::mergeMethod:
        case AppWide::Field::coolingHours:
        case AppWide::Field::branchPrefix:
        case AppWide::Field::policyChosenAt:
        case AppWide::Field::syncEmail:
        case AppWide::Field::lastCloudSyncAt:
        case AppWide::Field::cloudMarks:
        case AppWide::Field::isCloudSyncing:
        case AppWide::Field::cloudSyncPending:
        case AppWide::Field::syncTrouble:
        case AppWide::Field::runningElsewhere:
        case AppWide::Field::showsMenuBarClock:
        case AppWide::Field::isStreamConnected:
        case AppWide::Field::benchBelongsToAnotherAccount:
        case AppWide::Field::storeSetAsideAt:
        case AppWide::Field::cloudStatus:
        case AppWide::Field::cloudToken:
        case AppWide::Field::lastCloudSyncFinishedAt:
        case AppWide::Field::githubLogin:
        case AppWide::Field::lastAgentContactAt:
        case AppWide::Field::refreshToken:
        case AppWide::Field::isReading:
        case AppWide::Field::lastReadAt:
        case AppWide::Field::readStatus:
            break;
        }
    });
    KitStyle::install();
    OutsideText::installTips();
    apply();
    ScreenFit::install(window);
}

void TavrinSceneRoot::apply()
{
    if (!m_window)
        return;
    const Look look{m_wide.palette(), m_wide.theme(), m_wide.textScale(), m_wide.systemMotion()};
    const QPalette palette = standardPalette(look);
    m_window->setPalette(palette);
    // Menus, tooltips, message boxes and file dialogs are windows of their
    // own, which take the application's palette rather than their parent's.
    // Every window has the one app-wide look, so the application carries it;
    // one made before, such as a menu of the menu bar, is given it here, as Qt
    // tells only windows already on screen of a new palette.
    // They take the kit's text at the text scale the same way; the window's
    // own font, the kit's label face, reaches only the widgets inside it. A
    // menu made before is given it too, as Qt does not resize one for a new
    // application font. Other windows made before may have a look of their own.
    const QFont text = GSFontModifier{GSFont::body, look.textScale}.font();
    QApplication::setPalette(palette);
    QApplication::setFont(text);
    QToolTip::setPalette(palette);
    QToolTip::setFont(text);
    for (QWidget* child : m_window->findChildren<QWidget*>()) {
        if (!child->isWindow())
            continue;
        child->setPalette(palette);
        if (qobject_cast<QMenu*>(child))
            child->setFont(text);
    }
    m_window->setFont(GSFontModifier{GSFont::label, look.textScale}.font());
    LookScope::set(m_window, look);
}

#include "moc_tavrin_scene_root.cpp"
