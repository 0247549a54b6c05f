#include "support/run_tests.h"
#include "ui/font_faces.h"

#include <QApplication>

// The settings pages are real widgets driven by the keyboard and the pointer,
// painted for the gallery with the app's fonts.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerBundledFonts();
    return runTests(argc, argv);
}
