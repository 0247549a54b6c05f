#include "app/open_file_limit.h"

#include "app/shell_log.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>

void raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    const rlim_t soft = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        qCWarning(lcShell, "Could not raise the open-file limit from %llu: %s", static_cast<unsigned long long>(soft),
                  std::strerror(errno));
}
