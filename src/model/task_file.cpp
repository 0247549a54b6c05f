#include "model/task_file.h"

TaskFile::TaskFile(QUuid taskID, QString name, qint64 bytes, QString sha256, QDateTime createdAt)
    : taskID_(taskID), name_(std::move(name)), bytes_(bytes), sha256_(std::move(sha256)),
      createdAt_(std::move(createdAt))
{}

const EntityDescription& TaskFile::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TaskFile"), [] { return ModelObject::make<TaskFile>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), attribute("taskID", &TaskFile::taskID_),
         attribute("name", &TaskFile::name_), attribute("bytes", &TaskFile::bytes_),
         attribute("sha256", &TaskFile::sha256_), attribute("createdAt", &TaskFile::createdAt_)});
    return description;
}
