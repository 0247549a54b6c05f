#include "relay/device_id.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QUuid>

namespace MacLink {

QString deviceID(Defaults& defaults)
{
    if (auto kept = defaults.stringValue(DefaultsKeys::relayDeviceID))
        return *kept;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    defaults.setString(DefaultsKeys::relayDeviceID, made);
    return made;
}

} // namespace MacLink
