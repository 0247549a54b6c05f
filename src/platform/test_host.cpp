#include "platform/test_host.h"

#include <QtGlobal>

bool TestHost::isRunning()
{
    static const bool running = !qEnvironmentVariableIsEmpty("TAVRIN_TEST_HOST");
    return running;
}
