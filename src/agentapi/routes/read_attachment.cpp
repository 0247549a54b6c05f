#include "agentapi/agent_routes.h"

#include "agentapi/agent_text.h"
#include "agentapi/attachment_reader.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_file.h"

#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString fileNames(const QList<TaskFile*>& files)
{
    QStringList names;
    for (const TaskFile* file : files)
        names.append(file->name());
    return names.join(u", "_s);
}

HTTPResponse notHereYet(const QString& name)
{
    return HTTPResponse::error(AgentText::quoted(name) +
                                   u" was attached on another computer and is still being downloaded here. Try again "
                                   u"in a minute."_s,
                               409);
}

// Why a file that is here is not read, or none when it may be: a synced name
// that is not one plain file name never leads to a file, and neither does a
// copy that links out of the attachments folder. Either stays so whatever a
// download does, so neither is asked to wait. Reads the disk.
// Whether a synced name is one plain file name here.
enum class AttachmentName { unusable, usable };

std::optional<HTTPResponse> refusal(const QString& name, const QString& path, AttachmentName attachmentName)
{
    if (attachmentName == AttachmentName::unusable)
        return HTTPResponse::error(AgentText::quoted(name) +
                                       u" has a name that can't be a file's name here, so it isn't read."_s,
                                   403);
    if (QFileInfo::exists(path) && !TaskAttachments::contained(path))
        return HTTPResponse::error(
            AgentText::quoted(name) + u" leads out of the attachments folder, so it isn't read."_s, 403);
    return std::nullopt;
}

} // namespace

HTTPResponse AgentRoutes::readAttachment(AgentAPI& api, const AgentAPI::Call& call)
{
    const QHash<QString, QString> query = call.request.query();
    const auto taskText = query.constFind(u"task"_s);
    const AgentAPI::Found<ProjectTask*> found =
        AgentAPI::findTask(taskText == query.constEnd() ? std::nullopt : std::optional(*taskText), *api.context);
    if (!found)
        return found.error();
    const ProjectTask& task = **found;
    const QString title = AgentText::quoted(task.title());

    const QList<TaskFile*> files = TaskAttachments::files(task.id(), *api.context);
    if (files.isEmpty())
        return HTTPResponse::error(title + u" has no attachments."_s, 404);
    const QString name = query.value(u"name"_s);
    const TaskFile* file = nullptr;
    if (!name.isEmpty()) {
        file = TaskAttachments::find(name, task.id(), *api.context);
        if (!file)
            return HTTPResponse::error(
                title + u" has no attachment called '"_s + name + u"'. It has: "_s + fileNames(files) + u'.', 404);
    } else if (files.size() == 1) {
        file = files.first();
    } else {
        return HTTPResponse::error(u"Which one? "_s + title + u" has "_s + QString::number(files.size()) + u": "_s +
                                       fileNames(files) + u'.',
                                   400);
    }

    const QString path = TaskAttachments::path(*file);
    const AttachmentName nameUse = TaskAttachments::location(*file) ? AttachmentName::usable : AttachmentName::unusable;
    AgentAPI::AttachmentReadDTO heading{
        .task = task.title(), .name = QFileInfo(path).fileName(), .path = path, .bytes = file->bytes()};
    // The file is read on the pool; the bench is not touched there.
    HTTPResponse reading;
    reading.later = [heading = std::move(heading), name = file->name(), nameUse]() {
        if (auto refused = refusal(name, heading.path, nameUse))
            return *refused;
        const std::optional<QString> source = TaskAttachments::contained(heading.path);
        if (!source)
            return notHereYet(name);
        return HTTPResponse::json(AttachmentReader::read(heading, *source).toJson());
    };
    return reading;
}
