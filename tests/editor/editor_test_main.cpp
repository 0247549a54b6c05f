#include "support/run_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// The editor's tests type into, click and paint the real widgets (offscreen),
// so they run in a widget application with the app's fonts registered.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
