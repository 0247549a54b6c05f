#include "support/run_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// Terminals are painted and typed into in widgets (offscreen), so the tests run
// in a widget application with the app's fonts registered.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
