#include "model/task_file.h"

TaskFile::TaskFile(QUuid taskID, QString name, qint64 bytes, QString sha256, QDateTime createdAt)
    : m_taskID(taskID), m_name(std::move(name)), m_bytes(bytes), m_sha256(std::move(sha256)),
      m_createdAt(std::move(createdAt))
{}

const EntityDescription& TaskFile::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TaskFile"), [] { return ModelObject::make<TaskFile>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), attribute("taskID", &TaskFile::m_taskID),
         attribute("name", &TaskFile::m_name), attribute("bytes", &TaskFile::m_bytes),
         attribute("sha256", &TaskFile::m_sha256), attribute("createdAt", &TaskFile::m_createdAt)});
    return description;
}
