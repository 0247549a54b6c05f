#include "support/run_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// The clock's panel, the time log and the entry sheet are real widgets painted
// offscreen, so the tests run in a widget application with the app's fonts.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
