#include "model/tavrin_project_ref.h"

TavrinProjectRef::TavrinProjectRef(QUuid id, QString name, std::optional<QString> repo)
    : m_id(id), m_name(std::move(name)), m_repo(std::move(repo)), m_fetchedAt(QDateTime::currentDateTimeUtc())
{}

const EntityDescription& TavrinProjectRef::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinProjectRef"), [] { return ModelObject::make<TavrinProjectRef>(LoadingTag{}); },
        {attribute("id", &TavrinProjectRef::m_id), attribute("name", &TavrinProjectRef::m_name),
         attribute("repo", &TavrinProjectRef::m_repo), attribute("fetchedAt", &TavrinProjectRef::m_fetchedAt),
         attribute("isScanned", &TavrinProjectRef::m_isScanned)});
    return description;
}
