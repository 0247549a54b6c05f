#include "support/run_tests.h"

#include <QApplication>

// The shell's tests build real windows (off screen), so this executable runs
// with a widget application instead of the plain one the other test folders use.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runTests(argc, argv);
}
