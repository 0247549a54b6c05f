/*
 * Defines the logging category shared by the code section's sources.
 */
#include "code/workspace/code_log.h"

Q_LOGGING_CATEGORY(lcCode, "com.brindlecove.Tavrin.code")
