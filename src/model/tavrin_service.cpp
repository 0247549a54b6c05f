#include "model/tavrin_service.h"

TavrinService::TavrinService(QUuid id, QString serviceID)
    : m_id(id), m_serviceID(std::move(serviceID)), m_fetchedAt(QDateTime::currentDateTimeUtc())
{}

const EntityDescription& TavrinService::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinService"), [] { return ModelObject::make<TavrinService>(LoadingTag{}); },
        {attribute("id", &TavrinService::m_id), attribute("serviceID", &TavrinService::m_serviceID),
         attribute("sortOrder", &TavrinService::m_sortOrder), attribute("projects", &TavrinService::m_projects),
         attribute("lastAlertedIndicator", &TavrinService::m_lastAlertedIndicator),
         attribute("fetchedAt", &TavrinService::m_fetchedAt)});
    return description;
}
