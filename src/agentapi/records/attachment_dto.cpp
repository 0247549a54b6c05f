/*
 * Lists a task's attached files for its record, joining what the store holds with a look at the
 * disk, and writes each entry as JSON.
 */
#include "agentapi/records/attachment_dto.h"

#include "agentapi/records/json_list.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "platform/uuid_text.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

std::optional<QList<AgentAPI::AttachmentDTO>> AgentAPI::AttachmentDTO::of(const ProjectTask& task)
{
    ModelContext* context = task.modelContext();
    // Without a context there is no store to ask, so the task reads like one without files.
    if (!context)
        return std::nullopt;
    const QList<TaskFile*> files = TaskAttachments::files(task.id(), *context);
    if (files.isEmpty())
        return std::nullopt;
    QList<AttachmentDTO> list;
    for (const TaskFile* file : files) {
        const QString path = TaskAttachments::path(*file);
        const QFileInfo info(path);
        // The byte count comes from the stored file, not from the disk, so an entry whose copy is
        // absent still has one.
        AttachmentDTO entry{uuidText(file->id()), info.fileName(), path, file->bytes(), std::nullopt};
        if (!info.exists())
            entry.downloaded = false;
        list.append(entry);
    }
    return list;
}

QJsonObject AgentAPI::AttachmentDTO::toJson() const
{
    QJsonObject object{{u"id"_s, id}, {u"name"_s, name}, {u"path"_s, path}, {u"bytes"_s, bytes}};
    insertPresent(object, u"downloaded"_s, downloaded);
    return object;
}
