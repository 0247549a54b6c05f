#include "support/run_tests.h"
#include "support/web_engine_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// The settings pages are real widgets driven by the keyboard and the pointer,
// painted for the gallery with the app's fonts. The installation sheet shows
// real pages of the web engine.
int main(int argc, char** argv)
{
    prepareWebEngineForTests();
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
