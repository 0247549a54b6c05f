#pragma once

#include "run_collector.h"

#include <QString>

// The sync's cases whose backend answers on a thread of its own, as a remote
// one does, so that the interface thread's holds are the client's alone: the
// first push of the large bench into an empty account with this computer's
// change feed open, its realtime service telling the feed of every row
// pushed, one message a row, against the same push with the feed closed; and
// a quiet round of the huge bench from a freshly opened context, as after
// every focus change. The huge bench is built in `dir`. Needs the stand-in
// backend and a Secret Service session.
void registerApartCases(const QString& largeStore, const QString& dir);
void printApartFigures();
void endApartCases();
