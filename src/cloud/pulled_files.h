#pragma once

#include "cloud/cloud_rows.h"

#include <QList>

#include <utility>

class ModelContext;

namespace CloudStore {

// Brings the attachment records in line with the pulled "task_files" rows and
// the pull's deletion rows (of every table; only those of "task_files" count):
// a row for an unknown id makes a record, a strictly newer row rewrites one and
// moves its copy on disk when the name changed, and a deletion takes the
// record and its folder (into the Trash; a folder that will not go is left).
// Names are used as one path component or not at all: a record whose name is
// not one never has a copy moved. Rows come before deletions, so a record a
// pull makes and deletes ends deleted. Saves nothing, moves nothing over the
// network; gives (records made or rewritten, records deleted).
std::pair<qint64, qint64> applyPulledFiles(const QList<CloudRows::TaskFileRow>& rows,
                                           const QList<CloudRows::TombstoneRow>& tombstones, ModelContext& context);

} // namespace CloudStore
