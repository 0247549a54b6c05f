#pragma once

#include "cloud/cloud_rows.h"
#include "cloud/pulled_apply.h"

#include <QList>

class ModelContext;

namespace CloudStore {

// Brings the attachment records in line with the pulled "task_files" rows and
// the pull's deletion rows (of every table; only those of "task_files" count),
// as `apply` does the tables': a row for an unknown id makes a record unless
// this computer deleted it since (a newer row takes that deletion out of the
// log), a strictly newer row rewrites one and moves its copy on disk when the
// name changed, and a deletion later than the record's last change takes the
// record and its folder (into the Trash; a folder that will not go is left),
// while an older one loses to that change and the record is revived. Names
// are used as one path component or not at all: a record whose name is not
// one never has a copy moved. Rows come before deletions, so a record a pull
// makes and deletes ends deleted. `now` is the sync's start. Saves nothing,
// moves nothing over the network; gives the records made or rewritten,
// deleted and revived.
Applied applyPulledFiles(const QList<CloudRows::TaskFileRow>& rows, const QList<CloudRows::TombstoneRow>& tombstones,
                         ModelContext& context, const QDateTime& now);

} // namespace CloudStore
