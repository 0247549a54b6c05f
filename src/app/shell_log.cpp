#include "app/shell_log.h"

Q_LOGGING_CATEGORY(lcShell, "com.brindlecove.Tavrin.app")
