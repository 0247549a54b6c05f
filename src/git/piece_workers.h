#pragma once

class QThreadPool;

// Threads for the pieces of one read that is split to run side by side. The
// reads themselves often run on the global pool; pieces queued on that same
// pool and waited for there can leave every pool thread waiting and none
// working, so they get threads of their own.
QThreadPool& pieceWorkers();
