#include "support/run_tests.h"
#include "support/web_engine_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// The bench's tests build and paint real windows (off screen), so they need a
// widget application with the app's fonts registered, as at start; a window's
// in-app browser shows real pages.
int main(int argc, char** argv)
{
    prepareWebEngineForTests();
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
