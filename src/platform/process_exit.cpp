#include "platform/process_exit.h"

#include <sys/wait.h>

ProcessExit ProcessExit::fromWaitStatus(std::optional<int> waitStatus)
{
    if (waitStatus && WIFEXITED(*waitStatus))
        return {.status = WEXITSTATUS(*waitStatus)};
    if (waitStatus && WIFSIGNALED(*waitStatus))
        return {.status = -1, .signal = WTERMSIG(*waitStatus)};
    return {.status = -1};
}
