#include "model/tavrin_project_ref.h"

TavrinProjectRef::TavrinProjectRef(QUuid id, QString name, std::optional<QString> repo)
    : id_(id), name_(std::move(name)), repo_(std::move(repo)), fetchedAt_(QDateTime::currentDateTimeUtc())
{}

const EntityDescription& TavrinProjectRef::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinProjectRef"), [] { return ModelObject::make<TavrinProjectRef>(LoadingTag{}); },
        {attribute("id", &TavrinProjectRef::id_), attribute("name", &TavrinProjectRef::name_),
         attribute("repo", &TavrinProjectRef::repo_), attribute("fetchedAt", &TavrinProjectRef::fetchedAt_),
         attribute("isScanned", &TavrinProjectRef::isScanned_)});
    return description;
}
