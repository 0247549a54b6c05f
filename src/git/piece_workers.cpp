/*
 * Hands every caller the same thread pool, created on first use.
 */
#include "git/piece_workers.h"

#include <QThreadPool>

QThreadPool& pieceWorkers()
{
    static QThreadPool workers;
    return workers;
}
