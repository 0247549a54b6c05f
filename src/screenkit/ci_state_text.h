#pragma once

#include "model/ci_state.h"

#include <QString>

// The one-line summary of a check state: "Checks queued", "Checks running",
// "Checks passing", "Checks failing" or "Checks skipped".
QString checksText(CIState state);
