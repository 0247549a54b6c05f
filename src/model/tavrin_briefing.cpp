#include "model/tavrin_briefing.h"

TavrinBriefing::TavrinBriefing(QUuid id, QString registry, QString name, QString version)
    : id_(id), registry_(std::move(registry)), name_(std::move(name)), version_(std::move(version)),
      fetchedAt_(QDateTime::currentDateTimeUtc())
{}

bool TavrinBriefing::publishedNoNotes() const
{
    return sourceKind_ == u"not_published";
}

const EntityDescription& TavrinBriefing::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinBriefing"), [] { return ModelObject::make<TavrinBriefing>(LoadingTag{}); },
        {attribute("id", &TavrinBriefing::id_), attribute("registry", &TavrinBriefing::registry_),
         attribute("name", &TavrinBriefing::name_), attribute("version", &TavrinBriefing::version_),
         attribute("sourceKind", &TavrinBriefing::sourceKind_), attribute("sourceURL", &TavrinBriefing::sourceURL_),
         attribute("summary", &TavrinBriefing::summary_), attribute("fetchedAt", &TavrinBriefing::fetchedAt_)});
    return description;
}
