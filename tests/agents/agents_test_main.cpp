#include "support/run_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// An agent's session is shown in widgets (offscreen) with its terminal, so the
// tests run in a widget application with the app's fonts registered.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
