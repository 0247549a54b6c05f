#include "support/run_tests.h"

#include <QCoreApplication>

// The stack's tests talk to stand-in registries over loopback, so they run
// with an application's event loop; none of them makes a widget.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runTests(argc, argv);
}
