#pragma once

#include <QLoggingCategory>

// The code section's log: "com.brindlecove.Tavrin.code".
Q_DECLARE_LOGGING_CATEGORY(lcCode)
