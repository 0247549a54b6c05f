#include "platform/device_id.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/uuid_text.h"
#include "support/case_name.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

class DeviceIdTest : public testing::Test {
protected:
    QTemporaryDir folder;
    QString filePath = folder.filePath(u"settings.ini"_s);
    Defaults defaults{filePath};

    // The id as a fresh process reads the file while this one still holds its
    // settings in memory.
    std::optional<QString> storedOnDisk() const
    {
        const QString copy = folder.filePath(u"copy.ini"_s);
        QFile::remove(copy);
        if (!QFile::copy(filePath, copy))
            return std::nullopt;
        return Defaults(copy).stringValue(DefaultsKeys::deviceID);
    }
};

TEST_F(DeviceIdTest, TheFirstCallMakesAnIdAndWritesItToTheFileAtOnce)
{
    const QUuid made = deviceID(defaults);
    EXPECT_FALSE(made.isNull());
    EXPECT_EQ(storedOnDisk(), uuidText(made));
    EXPECT_EQ(deviceID(defaults), made);
}

struct StoredIdCase {
    std::string name;
    QString stored;
    bool kept;
};

class StoredId : public DeviceIdTest, public testing::WithParamInterface<StoredIdCase> {};

TEST_P(StoredId, IsKeptOnlyWhenItIsAUuid)
{
    defaults.setString(DefaultsKeys::deviceID, GetParam().stored);
    const QUuid id = deviceID(defaults);
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(uuidText(id) == GetParam().stored.toUpper(), GetParam().kept);
    EXPECT_EQ(parseUuid(defaults.stringValue(DefaultsKeys::deviceID).value_or(QString())), id);
}

INSTANTIATE_TEST_SUITE_P(DeviceId, StoredId,
                         testing::Values(StoredIdCase{"Canonical", u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, true},
                                         StoredIdCase{"LowerCase", u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s, true},
                                         StoredIdCase{"NotAUuid", u"laptop"_s, false},
                                         StoredIdCase{"Nil", u"00000000-0000-0000-0000-000000000000"_s, false}),
                         CaseName());

} // namespace
