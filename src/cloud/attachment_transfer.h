#pragma once

#include "cloud/cloud_store.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <functional>

class ModelContext;
class TaskFile;

// Carries the files of task attachments between this computer and the
// account's storage bucket "task-files". An object is keyed by ids alone
// ("<user>/<attachment>", lower case), never by a file's name; on this
// computer a file lives at its one-component name in the attachment's own
// folder, and an attachment whose name is not one component has no file here:
// it is never read for an upload nor written by a download. A download is
// written to a temporary file and renamed into place only once it is whole
// and matches its digest, so a transfer cut short never replaces a file.
// Requests go one at a time, each awaited before the next.
namespace CloudStore {

// The bucket's limit per object, and so the largest attachment carried.
inline constexpr qint64 largestAttachment = qint64(50) * 1024 * 1024;

QString objectKey(const QUuid& user, const QUuid& attachment);

// Stores the attachment's file in the bucket, replacing any object under its
// key. Gives false, without failing, when the account refuses it as too
// large; a bucket that is not there fails as a missing migration.
void upload(const Handle& store, const TaskFile& file, const QUuid& user, const QString& token, const QObject* context,
            Done<bool> done);

// Sends the attachment records changed after `since` (all without it) as rows
// of "task_files", with their files: a file here goes up first and its record
// only once it is stored; a record whose file is not here goes alone; one past
// the limit, or refused as too large, stays here. The number of rows sent;
// the first failure ends it and no record of this push is sent.
void pushFiles(const Handle& store, ModelContext& model, const QUuid& user, const std::optional<QDateTime>& since,
               const QString& token, const QObject* context, Done<qint64> done);

// Deletes the objects of these attachments, a hundred to a request, in order;
// the first refusal stops it, and what earlier requests deleted stays deleted.
void deleteStoredFiles(const Handle& store, const QList<QUuid>& attachments, const QUuid& user, const QString& token,
                       const QObject* context, Done<void> done);

// Downloads the files of the attachments of tasks on this computer whose file
// is missing here and that are within the limit. A file is kept only when it
// matches the record's digest or, for a record without one, its length; such
// a record then gets the digest and counts as changed (unsaved: the round
// saves). Never fails: each failure is logged, a request without an answer
// stops the run, and the next round tries again.
void fetchMissingFiles(const Handle& store, ModelContext& model, const QUuid& user, const QString& token,
                       const QObject* context, std::function<void()> done);

} // namespace CloudStore
