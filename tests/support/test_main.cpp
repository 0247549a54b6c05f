#include "support/run_tests.h"

#include <QCoreApplication>

// Every test executable gets a Qt application object, so queued signals, timers
// and settings behave as they do in the running app.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runTests(argc, argv);
}
