#pragma once

#include <QLoggingCategory>

// The application shell's own area of the log: start-up, other starts handing
// over their links, links and files from outside, quitting.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
