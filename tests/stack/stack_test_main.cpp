#include "support/run_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// The stack's tests paint its controls (offscreen) and talk to stand-in
// registries over loopback, so they run in a widget application with the app's
// fonts registered.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
