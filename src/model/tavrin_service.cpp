#include "model/tavrin_service.h"

TavrinService::TavrinService(QUuid id, QString serviceID)
    : id_(id), serviceID_(std::move(serviceID)), fetchedAt_(QDateTime::currentDateTimeUtc())
{}

const EntityDescription& TavrinService::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinService"), [] { return ModelObject::make<TavrinService>(LoadingTag{}); },
        {attribute("id", &TavrinService::id_), attribute("serviceID", &TavrinService::serviceID_),
         attribute("sortOrder", &TavrinService::sortOrder_), attribute("projects", &TavrinService::projects_),
         attribute("lastAlertedIndicator", &TavrinService::lastAlertedIndicator_),
         attribute("fetchedAt", &TavrinService::fetchedAt_)});
    return description;
}
