#include "support/run_tests.h"

#include <QCoreApplication>

// Terminals run real programs on a pty and are read as they write, so the
// tests run with an application's event loop; none of them makes a widget.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runTests(argc, argv);
}
