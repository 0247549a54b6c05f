#pragma once

#include "cloud/run_in_turn.h"

#include <QList>
#include <QObject>

namespace CloudStore {

// Starts every step at once, for steps that only fill what the caller reads
// when all have ended (the reads of a pull, each over a table of its own):
// their waits on the network overlap instead of adding up. `done` is called
// once, while `context` lives: when the last step ended well, or at the
// first failure, after which no step not yet started starts and what the
// others report is dropped.
void runTogether(QList<Step> steps, const QObject* context, StepEnd done);

} // namespace CloudStore
