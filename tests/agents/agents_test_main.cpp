#include "support/run_tests.h"

#include <QGuiApplication>

// Pictures are pasted and read as images, so the tests run in a GUI
// application (offscreen); no widget is made.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return runTests(argc, argv);
}
