/*
 * Turns the account's JSON profile row into a checked value, all or nothing: one bad field and
 * decode() gives no profile. scanRepoKeys() then reads the stored choice as repository keys.
 */
#include "stack/tavrin_profile.h"

#include "model/upgrade_json_fields.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

std::optional<TavrinProfile> TavrinProfile::decode(const QJsonValue& value)
{
    using namespace UpgradeJsonFields;
    const QJsonObject object = value.toObject();
    const auto id = requiredText(object, "id"_L1);
    const auto email = requiredText(object, "email"_L1);
    const auto prerelease = requiredBool(object, "include_prerelease"_L1);
    const auto created = optionalText(object, "created_at"_L1);
    if (!value.isObject() || !id.ok || !email.ok || !prerelease.ok || !created.ok)
        return std::nullopt;
    TavrinProfile profile{QUuid::fromString(id.value), email.value, prerelease.value, std::nullopt, std::nullopt};
    // QUuid::fromString() gives a null id for malformed text, so this also refuses an "id" that
    // isn't a UUID.
    if (profile.id.isNull())
        return std::nullopt;
    if (created.value) {
        // The backend writes its timestamps with their zone, with or without
        // fractions of a second.
        const QDateTime date = QDateTime::fromString(*created.value, Qt::ISODateWithMs);
        // Text without a zone parses as local time; it is refused because its UTC value would
        // depend on this machine's zone.
        if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
            return std::nullopt;
        profile.created_at = date.toUTC();
    }
    const QJsonValue repos = object.value("scan_repos"_L1);
    if (!repos.isUndefined() && !repos.isNull()) {
        profile.scan_repos = textList(repos);
        if (!profile.scan_repos)
            return std::nullopt;
    }
    return profile;
}

QStringList TavrinProfile::scanRepoKeys() const
{
    QStringList keys;
    // "acme/kit" becomes "github:acme/kit", while "gitlab:acme/kit" stays as it is.
    for (const QString& entry : scan_repos.value_or(QStringList()))
        keys.append(entry.contains(u':') ? entry : u"github:"_s + entry);
    return keys;
}
