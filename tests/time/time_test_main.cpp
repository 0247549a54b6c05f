#include "support/run_tests.h"

#include <QCoreApplication>

// The clock's timers and the system's sleep signals need an event loop; none
// of the clock's tests makes a widget.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runTests(argc, argv);
}
