#include "support/run_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// The gate's rows are widgets, so the tests need a widget application
// (offscreen) with the app's fonts registered, as at start.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
