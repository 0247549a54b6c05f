#include "model/tavrin_briefing.h"

#include "model/package_bump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

TavrinBriefing::TavrinBriefing(QUuid id, QString registry, QString name, QString version)
    : m_id(id), m_registry(std::move(registry)), m_name(std::move(name)), m_version(std::move(version)),
      m_fetchedAt(QDateTime::currentDateTimeUtc())
{}

bool TavrinBriefing::publishedNoNotes() const
{
    return m_sourceKind == u"not_published";
}

std::expected<QList<TavrinBriefing*>, StoreError> TavrinBriefing::ofPackages(const QStringList& names,
                                                                             const ModelContext& context)
{
    if (context.hasChanges(entityDescription())) {
        const QSet<QString> wanted(names.cbegin(), names.cend());
        return context.fetch<TavrinBriefing>(
            [&wanted](const TavrinBriefing& briefing) { return wanted.contains(briefing.name()); });
    }
    // The names go in as one JSON array, however many there are.
    return context.fetchStoredRows<TavrinBriefing>(
        QStringLiteral("SELECT rowid FROM \"TavrinBriefing\" WHERE \"name\" IN (SELECT value FROM json_each(?1))"),
        {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact))});
}

QList<TavrinBriefing*> TavrinBriefing::inJump(const QList<TavrinBriefing*>& briefings, const QString& name,
                                              const QString& registry, const std::optional<QString>& from,
                                              const QString& to)
{
    QList<TavrinBriefing*> jump;
    for (TavrinBriefing* briefing : briefings) {
        if (briefing->name() != name || briefing->registry() != registry)
            continue;
        const std::optional<int> toTarget = compareVersions(briefing->version(), to);
        const std::optional<int> toStart = from ? compareVersions(briefing->version(), *from) : std::optional(1);
        if (toTarget && toStart && *toTarget <= 0 && *toStart > 0)
            jump.append(briefing);
    }
    std::ranges::stable_sort(jump, [](const TavrinBriefing* a, const TavrinBriefing* b) {
        return compareVersions(a->version(), b->version()).value_or(0) < 0;
    });
    return jump;
}

const EntityDescription& TavrinBriefing::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinBriefing"), [] { return ModelObject::make<TavrinBriefing>(LoadingTag{}); },
        {attribute("id", &TavrinBriefing::m_id), attribute("registry", &TavrinBriefing::m_registry),
         attribute("name", &TavrinBriefing::m_name), attribute("version", &TavrinBriefing::m_version),
         attribute("sourceKind", &TavrinBriefing::m_sourceKind), attribute("sourceURL", &TavrinBriefing::m_sourceURL),
         attribute("summary", &TavrinBriefing::m_summary), attribute("fetchedAt", &TavrinBriefing::m_fetchedAt)});
    return description;
}
