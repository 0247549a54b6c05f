/*
 * Decodes one repository of a listing, reading every field first and then accepting or rejecting
 * the object as a whole.
 */
#include "stack/scan_repo.h"

#include "model/upgrade_json_fields.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

std::optional<ScanRepo> ScanRepo::decode(const QJsonValue& value)
{
    using namespace UpgradeJsonFields;
    const QJsonObject object = value.toObject();
    const auto fullName = requiredText(object, "full_name"_L1);
    const auto name = requiredText(object, "name"_L1);
    const auto owner = requiredText(object, "owner_login"_L1);
    const auto isPrivate = requiredBool(object, "is_private"_L1);
    const auto language = optionalText(object, "language"_L1);
    const auto provider = requiredText(object, "provider"_L1);
    const auto pushed = optionalText(object, "pushed_at"_L1);
    // A value that is no object was read as an empty one above, so it is rejected here, as is any
    // field of the wrong kind.
    if (!value.isObject() || !fullName.ok || !name.ok || !owner.ok || !isPrivate.ok || !language.ok || !provider.ok ||
        !pushed.ok)
        return std::nullopt;
    // Filled by position: the order must follow the fields of the struct, where several neighbours
    // are strings and a swap would still compile.
    return ScanRepo{fullName.value, name.value,     owner.value, isPrivate.value,
                    language.value, provider.value, pushed.value};
}
