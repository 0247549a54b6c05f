#pragma once

#include "cloud/batch.h"
#include "cloud/in_slices.h"

#include <QDateTime>
#include <QSet>

#include <memory>

class ModelContext;

namespace CloudStore {

struct Applied {
    // Objects inserted or overwritten from a row.
    qint64 applied = 0;
    // Objects deleted because a tombstone row named them.
    qint64 removed = 0;
    // Ids that tombstone rows named while the local object, or something its
    // deletion takes along, had changed after the deletion (restored by an
    // undo, edited, or given a child): the object stays, is pushed again, and
    // the account's tombstones for it are to go.
    QList<QUuid> revived;
    // Ids of objects newer than the account's row for them. Besides changes
    // not sent yet, these are copies the account took an older one over
    // after they were sent (a push that had pulled before they arrived);
    // they are sent again, or the account and the other computers would
    // keep the older copy.
    QSet<QUuid> behind;
};

// Writes a pulled batch (or a bench file's) into the context, parents before
// children: a missing object is made from its row, an existing one is
// overwritten only by a row newer to the millisecond, and one newer than its
// row is named as one the account is behind on; remotes and reviews
// keep the union of their imported issues and read files. A row newer than
// this computer's unsent deletion of its record makes the record again and
// takes the deletion out of the log; an older one makes nothing. Children
// whose parent is still unknown keep its id and are linked once it is here.
// Then each tombstone deletes the object it names, with what goes along,
// when the deletion is later than all their last changes (see `Burial`), and
// so do this computer's unsent deletions for the children waiting for the
// record they deleted. `now` is the sync's start, for the objects this step
// changes by itself. Saves nothing and never fails.
Applied apply(const CloudRows::Batch& batch, ModelContext& context, const QDateTime& now);

// How many pulled rows one slice lands: the round writes each slice's rows
// on the pool, but takes their values here, which costs about half as much
// again as the landing.
inline constexpr qsizetype rowsPerSlice = 300;

// `apply` a slice at a time, for a batch that in one go would hold the
// interface thread for long: each `next` lands a slice of rows, or reads a
// slice of the table they go into, and the last links the waiting children
// and buries the batch's tombstones. Between two slices the caller may save
// and let the user work: an object deleted meanwhile counts as not here, and
// a deletion saved meanwhile keeps an older row from making it again.
class PulledApply {
public:
    PulledApply(const CloudRows::Batch& batch, ModelContext& context, const QDateTime& now);
    ~PulledApply();
    PulledApply(const PulledApply&) = delete;
    PulledApply& operator=(const PulledApply&) = delete;

    // Applies the next slice; whether more is left.
    More next();
    // Applies every slice in one go. No turn of the event loop comes between
    // them, so nothing is deleted meanwhile, and neither what was deleted nor
    // the unsent deletions are looked at again for each slice: with nothing
    // saved between slices, both grow with every row landed.
    void all();
    const Applied& result() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Whether a row's time wins over an object's: strictly later to the millisecond.
bool isNewer(const QDateTime& row, const QDateTime& local);
// When an object the sync changed by itself counts as changed: after `now`
// and after its own time.
QDateTime bumped(const QDateTime& updatedAt, const QDateTime& now);

} // namespace CloudStore
