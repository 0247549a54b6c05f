/*
 * Decodes the three kinds of entry a scan result lists: packages, runtimes and skipped
 * repositories. Each decoder reads its fields, checks them together and gives nothing if one
 * fails, so a caller does not get a half-filled entry.
 */
#include "stack/scan_result.h"

#include "model/upgrade_json_fields.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace UpgradeJsonFields;

std::optional<ScanResult::Package> ScanResult::Package::decode(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto packageName = requiredText(object, "packageName"_L1);
    const auto displayName = requiredText(object, "displayName"_L1);
    const auto registry = requiredText(object, "registry"_L1);
    const std::optional<QStringList> repos = textList(object.value("repos"_L1));
    const auto installed = optionalText(object, "installedVersion"_L1);
    const QJsonValue versions = object.value("versionsByRepo"_L1);
    if (!value.isObject() || !packageName.ok || !displayName.ok || !registry.ok || !repos || !installed.ok ||
        !versions.isObject())
        return std::nullopt;
    // The version map starts empty and is filled below, once the other fields have passed.
    Package package{packageName.value, displayName.value, registry.value, *repos, installed.value, {}};
    const QJsonObject byRepo = versions.toObject();
    // Null keeps the repository with an unknown version, and any other value that is not text
    // rejects the whole package. So {"a": "1.2", "b": null} gives two entries, one without a
    // version, while {"a": 2} gives no package.
    for (auto entry = byRepo.constBegin(); entry != byRepo.constEnd(); ++entry) {
        if (entry.value().isNull())
            package.versionsByRepo.insert(entry.key(), std::nullopt);
        else if (entry.value().isString())
            package.versionsByRepo.insert(entry.key(), entry.value().toString());
        else
            return std::nullopt;
    }
    return package;
}

std::optional<ScanResult::Stack> ScanResult::Stack::decode(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto packageName = requiredText(object, "packageName"_L1);
    const auto name = requiredText(object, "name"_L1);
    const std::optional<QStringList> repos = textList(object.value("repos"_L1));
    // `repos` is an optional of its own, tested here because the return below dereferences it.
    if (!value.isObject() || !packageName.ok || !name.ok || !repos)
        return std::nullopt;
    return Stack{packageName.value, name.value, *repos};
}

std::optional<ScanResult::Skipped> ScanResult::Skipped::decode(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto repo = requiredText(object, "repo"_L1);
    const auto name = requiredText(object, "name"_L1);
    // Needed although toObject was called above: that call makes an empty object of any other
    // value.
    if (!value.isObject() || !repo.ok || !name.ok)
        return std::nullopt;
    return Skipped{repo.value, name.value};
}
