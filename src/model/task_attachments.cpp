#include "model/task_attachments.h"

#include "model/id_lookup.h"
#include "model/project_task.h"
#include "model/task_file.h"
#include "model/tombstone.h"
#include "platform/data_folder.h"
#include "platform/log.h"
#include "platform/name_order.h"
#include "platform/private_folder.h"
#include "platform/store/model_context.h"
#include "platform/test_host.h"
#include "platform/trash.h"
#include "platform/user_file_reader.h"
#include "platform/uuid_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qint64 digestChunk = 1024 * 1024;

// The name under which a file whose stored name was refused is looked for.
// location() never hands it out for such a file, so nothing is ever there.
const QString refusedNameStandIn = QStringLiteral("unusable-name");

QString folderOf(const QUuid& id)
{
    return TaskAttachments::root() + u'/' + uuidText(id);
}

std::expected<QList<TaskFile*>, StoreError> liveFiles(ModelContext& context, const StoreRequest& request = {})
{
    if (!TaskAttachments::storeHasFiles(context))
        return QList<TaskFile*>{};
    return context.fetch<TaskFile>(request);
}

void sortByName(QList<TaskFile*>& files)
{
    const NameOrder byName;
    std::ranges::stable_sort(files,
                             [&byName](const TaskFile* a, const TaskFile* b) { return byName(a->name(), b->name()); });
}

FileError refusal(const QString& path, const QString& sentence, const QString& reason)
{
    return FileError(path, sentence.arg(QFileInfo(path).fileName(), reason));
}

bool isOneComponent(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

// The rest of `source` into a new file at `destination`; the system's
// description when it fails, and then no file is left there.
std::expected<void, QString> copyInto(QFile& source, const QString& destination)
{
    QFile copy(destination);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::unexpected(copy.errorString());
    for (;;) {
        const QByteArray chunk = source.read(digestChunk);
        if (chunk.isEmpty() && source.error() == QFileDevice::NoError)
            return {};
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size()) {
            const QString reason = chunk.isEmpty() ? source.errorString() : copy.errorString();
            copy.remove();
            return std::unexpected(reason);
        }
    }
}

bool removeItem(const QString& path)
{
    const QFileInfo item(path);
    // A link goes by itself: following it would delete what it points at.
    if (item.isDir() && !item.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

QString TaskAttachments::root()
{
    static const QString folder = [] {
        if (!TestHost::isRunning())
            return QDir::cleanPath(dataFolder() + QStringLiteral("/Attachments"));
        // Made at once, so the name is this process's before anything is copied in.
        const QString fresh =
            QDir::cleanPath(QDir::tempPath() + QStringLiteral("/TavrinAttachments-") + uuidText(QUuid::createUuid()));
        makePrivateFolder(fresh);
        return fresh;
    }();
    return folder;
}

std::expected<QString, FileError> TaskAttachments::location(const TaskFile& file)
{
    const QString folder = folderOf(file.id());
    const QString candidate = folder + u'/' + file.name();
    if (!isOneComponent(file.name()) || !QDir::cleanPath(candidate).startsWith(folder + u'/'))
        return std::unexpected(FileError(
            candidate, QStringLiteral("The attachment name “%1” can't be used as a file name.").arg(file.name())));
    return candidate;
}

QString TaskAttachments::path(const TaskFile& file)
{
    return location(file).value_or(folderOf(file.id()) + u'/' + refusedNameStandIn);
}

std::optional<QString> TaskAttachments::contained(const QString& path)
{
    const QFileInfo copy(path);
    const QString resolved = copy.canonicalFilePath();
    const QString folder = QFileInfo(root()).canonicalFilePath();
    // A link in the folder, or a folder that is one, could lead anywhere on disk.
    if (resolved.isEmpty() || folder.isEmpty() || !resolved.startsWith(folder + u'/') || !QFileInfo(resolved).isFile())
        return std::nullopt;
    return resolved;
}

QList<TaskFile*> TaskAttachments::files(const QUuid& taskID, ModelContext& context)
{
    QList<TaskFile*> found =
        liveFiles(context, StoreRequest{.predicate = StorePredicate::equal(QStringLiteral("taskID"), taskID)})
            .value_or(QList<TaskFile*>{});
    sortByName(found);
    return found;
}

QList<TaskFile*> TaskAttachments::allFiles(ModelContext& context)
{
    return liveFiles(context).value_or(QList<TaskFile*>{});
}

bool TaskAttachments::storeHasFiles(const ModelContext& context)
{
    return context.hasEntity(TaskFile::entityDescription().name());
}

TaskFile* TaskAttachments::find(const QString& reference, const QUuid& taskID, ModelContext& context)
{
    const QList<TaskFile*> candidates = files(taskID, context);
    auto first = [&candidates](auto&& matches) -> TaskFile* {
        const auto found = std::ranges::find_if(candidates, matches);
        return found == candidates.end() ? nullptr : *found;
    };
    if (const std::optional<QUuid> id = parseUuid(reference))
        if (TaskFile* file = first([&id](const TaskFile* f) { return f->id() == *id; }))
            return file;
    if (TaskFile* file = first([&reference](const TaskFile* f) { return f->name() == reference; }))
        return file;
    return first([&reference](const TaskFile* f) { return f->name().compare(reference, Qt::CaseInsensitive) == 0; });
}

std::expected<QList<TaskFile*>, FileError> TaskAttachments::add(const QStringList& sourcePaths, const QUuid& taskID,
                                                                ModelContext& context)
{
    QSet<QString> taken;
    for (const TaskFile* file : files(taskID, context))
        taken.insert(file->name());

    QList<TaskFile*> added;
    for (const QString& source : sourcePaths) {
        // Only a regular file is copied: a folder is not an attachment, and a
        // pipe or device could keep the copy waiting forever.
        const QFileInfo item(source);
        if (!item.isAbsolute())
            continue;
        const auto opened = UserFileReader::open(source);
        if (!opened)
            continue;
        auto file = ModelObject::make<TaskFile>(taskID, uniqueName(item.fileName(), taken), 0, QString(),
                                                QDateTime::currentDateTimeUtc());
        // A source whose name cannot be stored is as unusable as a missing one.
        const auto destination = location(*file);
        if (!destination)
            continue;
        if (!makePrivateFolder(QFileInfo(*destination).path()))
            return std::unexpected(refusal(*destination, QStringLiteral("The folder for “%1” couldn't be made: %2."),
                                           QStringLiteral("the attachments folder is not writable")));
        if (auto copied = copyInto(**opened, *destination); !copied)
            return std::unexpected(refusal(source, QStringLiteral("“%1” couldn't be copied into the attachments: %2."),
                                           copied.error()));
        file->setBytes(QFileInfo(*destination).size());
        file->setSha256(digest(*destination).value_or(QString()));
        taken.insert(file->name());
        added.append(context.insert(file));
    }
    return added;
}

QString TaskAttachments::uniqueName(const QString& name, const QSet<QString>& taken)
{
    if (!taken.contains(name))
        return name;
    // The extension follows the last dot; a leading or trailing dot starts or
    // ends no extension (".env", "notes.").
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = base + u' ' + QString::number(n) + extension;
        if (!taken.contains(candidate))
            return candidate;
    }
}

std::expected<QString, FileError> TaskAttachments::digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(refusal(path, QStringLiteral("“%1” couldn't be opened: %2."), file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (;;) {
        const QByteArray chunk = file.read(digestChunk);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return std::unexpected(refusal(path, QStringLiteral("“%1” couldn't be read: %2."), file.errorString()));
            break;
        }
        hash.addData(chunk);
    }
    return QString::fromLatin1(hash.result().toHex());
}

std::expected<void, FileError> TaskAttachments::remove(TaskFile& file, ModelContext& context)
{
    if (auto discarded = discard(folderOf(file.id())); !discarded)
        return discarded;
    context.remove(&file);
    return {};
}

std::expected<void, FileError> TaskAttachments::discard(const QString& path)
{
    const QFileInfo item(path);
    if (!item.exists() && !item.isSymLink())
        return {};
    if (!TestHost::isRunning())
        return Trash::move(path);
    if (!removeItem(path))
        return std::unexpected(
            refusal(path, QStringLiteral("“%1” couldn't be deleted: %2."), QStringLiteral("the file system refused")));
    return {};
}

void TaskAttachments::carry(const QUuid& oldTaskID, const QUuid& newTaskID, ModelContext& context)
{
    QStringList copies;
    for (const TaskFile* file : files(oldTaskID, context))
        if (QFileInfo(path(*file)).isFile())
            copies.append(path(*file));
    if (copies.isEmpty())
        return;
    if (auto added = add(copies, newTaskID, context); !added)
        qCCritical(lcAttachments, "Couldn't carry the attachments to the next repeat: %s",
                   qPrintable(added.error().message()));
}

void TaskAttachments::clearOrphans(ModelContext& context, const QString& attachmentsFolder)
{
    if (context.count<ProjectTask>().value_or(0) == 0 || !storeHasFiles(context))
        return;
    // Without the rows there is no telling which folders still belong to a
    // file, so nothing on disk is touched.
    const auto rows = liveFiles(context);
    if (!rows)
        return;
    // Only the tasks the files name are looked up, not every task.
    QList<QUuid> named;
    for (const TaskFile* file : *rows)
        named.append(file->taskID());
    const auto tasks = fetchWithAnyId<ProjectTask>(QStringLiteral("id"), named, context);
    if (!tasks)
        return;
    QSet<QUuid> taskIDs;
    for (const ProjectTask* task : *tasks)
        taskIDs.insert(task->id());

    // A row whose task is not here stays, and so does its copy: the task may
    // come back (an edit elsewhere outweighs its project's deletion, or a
    // pull brought the row before it), and a deletion the user never made
    // would go to the account and take the file from every computer.
    QSet<QUuid> kept;
    qsizetype waiting = 0;
    for (const TaskFile* file : *rows) {
        kept.insert(file->id());
        waiting += taskIDs.contains(file->taskID()) ? 0 : 1;
    }
    if (waiting > 0)
        qCWarning(lcAttachments, "Kept %ld attachments whose task is not here; they come back with it",
                  static_cast<long>(waiting));

    // Only the folders of files this store deleted are cleared (with their
    // task, the copies kept for an undo), whose deletions the store recorded.
    // The rest it never knew, such as the attachments of a store that was set
    // aside, and they stay.
    QSet<QUuid> deleted;
    const QFileInfoList entries =
        QDir(attachmentsFolder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QList<QUuid> unowned;
    for (const QFileInfo& entry : entries)
        if (const std::optional<QUuid> id = parseUuid(entry.fileName()); id && !kept.contains(*id))
            unowned.append(*id);
    const auto records = fetchWithAnyId<Tombstone>(QStringLiteral("recordID"), unowned, context);
    if (!records)
        return;
    for (const Tombstone* record : *records)
        if (record->table() == QLatin1String(TaskFile::tableName))
            deleted.insert(record->recordID());

    bool keptStrangers = false;
    for (const QFileInfo& entry : entries) {
        const std::optional<QUuid> id = parseUuid(entry.fileName());
        if (id && kept.contains(*id))
            continue;
        if (!id || !deleted.contains(*id)) {
            keptStrangers = true;
            continue;
        }
        if (auto discarded = discard(entry.filePath()); !discarded)
            qCCritical(lcAttachments, "Couldn't clear a deleted attachment: %s",
                       qPrintable(discarded.error().message()));
    }
    if (keptStrangers)
        qCWarning(lcAttachments, "Kept what belongs to no file of this bench in %s",
                  qPrintable(QDir::toNativeSeparators(attachmentsFolder)));
}
