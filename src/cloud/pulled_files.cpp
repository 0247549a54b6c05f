/*
 * Merges pulled attachment rows and tombstones into the local records in two passes over one index
 * by id. Records made in the first pass join the index, so a later row or tombstone for the same
 * id meets them. The deletion log decides whether an unknown id may become a record, and the
 * burial step shares that log and the result.
 */
#include "cloud/pulled_files.h"

#include "cloud/burial.h"
#include "cloud/deletion_log.h"
#include "cloud/pulled_apply.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "platform/store/model_context.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

CloudStore::Applied CloudStore::applyPulledFiles(const QList<CloudRows::TaskFileRow>& rows,
                                                 const QList<CloudRows::TombstoneRow>& tombstones,
                                                 ModelContext& context, const QDateTime& now)
{
    Applied result;
    // On a no here, tombstones go unapplied too and the counts stay zero.
    if (!TaskAttachments::storeHasFiles(context))
        return result;
    QHash<QUuid, TaskFile*> byId;
    for (TaskFile* file : TaskAttachments::allFiles(context))
        if (!byId.contains(file->id()))
            byId.insert(file->id(), file);

    DeletionLog deletions(context);
    for (const CloudRows::TaskFileRow& row : rows) {
        if (TaskFile* file = byId.value(row.id)) {
            // A tie keeps the local record: against 12:00:00.500, a row of .500 is skipped
            // uncounted, one of .501 rewrites.
            if (!isNewer(row.updated_at, file->updatedAt()))
                continue;
            // Must be read before the row is applied, which can change the name.
            const auto before = TaskAttachments::location(*file);
            row.apply(*file);
            const auto after = TaskAttachments::location(*file);
            // Both places lie in the record's own folder; a move that fails
            // leaves the copy under its old name.
            if (before && after && *before != *after && QFileInfo::exists(*before))
                QFile::rename(*before, *after);
        } else {
            if (!deletions.admits(row.id, row.updated_at))
                continue;
            auto made = ModelObject::make<TaskFile>(row.task_id, row.name, row.bytes, row.sha256, row.created_at);
            made->setId(row.id);
            row.apply(*made);
            byId.insert(row.id, context.insert(made));
        }
        ++result.applied;
    }

    QSet<QUuid> read;
    addRowIDs(read, rows);
    Burial burial(context, deletions, tombstones, read, now, result);
    for (const CloudRows::TombstoneRow& tombstone : tombstones) {
        if (tombstone.table_name != QLatin1StringView(CloudRows::TaskFileRow::table))
            continue;
        // Taking the entry out leaves a repeated tombstone nothing to find.
        TaskFile* file = byId.take(tombstone.record_id);
        if (!file || file->isDeleted())
            continue;
        if (burial.bury(file, file->id(), tombstone.deleted_at))
            (void)TaskAttachments::discard(QFileInfo(TaskAttachments::path(*file)).absolutePath());
    }
    return result;
}
