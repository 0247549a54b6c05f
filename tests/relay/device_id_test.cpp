/*
 * Checks that an id is generated on first use, stored in the settings and from then on returned as
 * stored.
 */
#include "relay/device_id.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DeviceID, IsMadeOnceAsALowerCaseUuidAndKeptAfterwards)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    const QString made = MacLink::deviceID(defaults);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$")).match(made).hasMatch())
        << made.toStdString();
    EXPECT_EQ(MacLink::deviceID(defaults), made);
    // Writes the id to the file, so that the second Defaults reads it from disk and not from
    // shared memory.
    defaults.sync();
    Defaults reopened(defaults.filePath());
    EXPECT_EQ(MacLink::deviceID(reopened), made);
}

TEST(DeviceID, AKeptIdIsReturnedUnchanged)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    // Neither lower case nor a UUID, so any tidying or checking of a stored id would show.
    defaults.setString(DefaultsKeys::relayDeviceID, QStringLiteral("Kept-Id"));
    EXPECT_EQ(MacLink::deviceID(defaults), QStringLiteral("Kept-Id"));
}
