// A window on the display it is given that holds the in-app browser's sheet
// on the address in its first argument, for tests that look at what reaches
// the screen rather than at a grab of the widgets. It sits at the screen's
// corner (no window manager runs there) and, once shown, prints where its
// controls and its page lie, in screen pixels, one line each: "back X Y",
// "reload X Y", "page X Y".

#include "support/render_screens.h"
#include "support/web_engine_tests.h"
#include "ui/font_faces.h"
#include "ui/look_scope.h"
#include "web/web_engine.h"
#include "web/outside_links.h"
#include "web/web_modal.h"
#include "web/web_page.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void tell(const char* what, const QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    std::printf("%s %d %d\n", what, at.x(), at.y());
}

} // namespace

int main(int argc, char** argv)
{
    prepareWebEngineForTests();
    QApplication app(argc, argv);
    registerBundledFonts();
    if (argc < 2)
        return 2;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Browser"));
    window.setGeometry(0, 0, 1000, 760);
    LookScope::set(&window, galleryLook(Theme::light, 1.0));
    OutsideLinks outside{AddressOpener([](const QUrl&) {}, [](const QUrl&) { return false; })};
    WebModal sheet(QUrl(QString::fromLocal8Bit(argv[1])), outside, [] {}, WebEngine::processRunsAsRoot, &window);
    window.show();
    sheet.show();
    QTimer::singleShot(0, &sheet, [&sheet] {
        for (QWidget* control : sheet.findChildren<QWidget*>()) {
            if (control->accessibleName() == QStringLiteral("Back"))
                tell("back", control);
            if (control->accessibleName() == QStringLiteral("Reload"))
                tell("reload", control);
        }
        tell("page", sheet.findChild<QWidget*>(QStringLiteral("browserArea")));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
