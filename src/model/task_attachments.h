#pragma once

#include "platform/file_error.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>

class ModelContext;
class TaskFile;

// The files attached to tasks: a TaskFile row in the store and a copy of the
// bytes in the attachments folder, one folder per file named by its id.
namespace TaskAttachments {

// The in-process notice that the cloud sync downloaded at least one copy.
inline constexpr auto landed = "TavrinAttachmentLanded";

// What a task view shows for one file, copied in yet or not.
struct File {
    std::optional<QUuid> id;
    QString path;
    qint64 bytes = 0;
    bool isHere = false;
    friend bool operator==(const File&, const File&) = default;
};

// The attachments folder, decided once per process: "Attachments" in the data
// folder, or under a test host a fresh private folder in the temporary folder.
QString root();
// root/id/name, where the copy is written and read; creates nothing. Names
// also arrive from sync rows, bench files and undo snapshots, so a name that is
// not exactly one path component is refused rather than followed.
std::expected<QString, FileError> location(const TaskFile& file);
// Where the views and the agent API look for the copy: location(), or for a
// refused name a fixed place inside the file's own folder where nothing is
// ever written, so that such a file only ever reads as not here.
QString path(const TaskFile& file);
// The copy at `path` with every link resolved, when that is a regular file
// inside the attachments folder; none otherwise. Reads the disk, and touches
// nothing of the store: callers on the pool may use it.
std::optional<QString> contained(const QString& path);
QList<TaskFile*> files(const QUuid& taskID, ModelContext& context);
QList<TaskFile*> allFiles(ModelContext& context);
bool storeHasFiles(const ModelContext& context);
TaskFile* find(const QString& reference, const QUuid& taskID, ModelContext& context);
// Copies each usable source in: an absolute path to a regular file whose name
// can be stored. Other sources are skipped without a word.
std::expected<QList<TaskFile*>, FileError> add(const QStringList& sourcePaths, const QUuid& taskID,
                                               ModelContext& context);
QString uniqueName(const QString& name, const QSet<QString>& taken);
std::expected<QString, FileError> digest(const QString& path);
std::expected<void, FileError> remove(TaskFile& file, ModelContext& context);
// Moves the item to the Trash; under a test host it is deleted instead.
std::expected<void, FileError> discard(const QString& path);
void carry(const QUuid& oldTaskID, const QUuid& newTaskID, ModelContext& context);
// At launch: clears the folders of the files this store deleted. A row whose
// task is not here stays with its copy, as the task may come back with it;
// everything else in the folder stays too: the store never knew it (a store
// set aside may have left it), and the log says where it is.
void clearOrphans(ModelContext& context, const QString& attachmentsFolder);

} // namespace TaskAttachments
