#include "platform/device_id.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/uuid_text.h"

QUuid deviceID(Defaults& defaults)
{
    if (const std::optional<QString> stored = defaults.stringValue(DefaultsKeys::deviceID))
        if (const std::optional<QUuid> id = parseUuid(*stored); id && !id->isNull())
            return *id;
    const QUuid id = QUuid::createUuid();
    defaults.setString(DefaultsKeys::deviceID, uuidText(id));
    defaults.sync();
    return id;
}
