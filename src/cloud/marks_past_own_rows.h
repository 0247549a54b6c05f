#pragma once

#include "cloud/cloud_store.h"
#include "cloud/marks.h"
#include "cloud/push.h"
#include "cloud/sync_records.h"

namespace CloudStore {

// Moves the marks past the rows this computer's push just wrote, so the next
// round does not read them whole again: after a push of more rows to a table
// than one page, the mark moves to the last receipt before the first row in
// a version that neither the push wrote nor the pull read. That row, and
// everything received after it, is read whole by the next round. Where the
// push's answer gave its rows' receipts, only the rows received before the
// first of them are read (ids, change times and receipts), and the backend
// counts the rest: as many rows from the first to the last receipt as the
// push wrote, and none after, is a table that holds nothing else there.
// Otherwise the table's ids, change times and receipts are read from its
// mark on, in order of receipt. When there is no such row, the mark moves
// on as far past the last row as this computer's clock moved between the
// backend's answer to the table's write and the read, up to the overlap:
// the backend's clock moved at least as far, so every row stamped before the
// read less the overlap was there to be read. A failed read leaves the
// table's mark as it was.
void markPastOwnRows(const Handle& store, const Marks& marks, const Pushed& pushed, const Pulled& pulled,
                     const QString& token, const QObject* context, std::function<void(Marks)> done);

} // namespace CloudStore
