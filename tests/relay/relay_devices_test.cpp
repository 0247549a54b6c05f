#include "relay_fixture.h"

#include "relay/device_vault.h"

#include "platform/defaults_keys.h"

#include "support/secret_service_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace MacLink;

namespace {

QByteArray devicesJson(const QList<RelayDevices::Device>& devices)
{
    return QJsonDocument(RecordWriter::write(devices).toArray()).toJson(QJsonDocument::Compact);
}

} // namespace

TEST_F(RelayRegistryTest, AFirstStartKeepsAnEmptyListAndNothingAnswered)
{
    const auto registry = makeRegistry();
    EXPECT_TRUE(registry->devices().isEmpty());
    ASSERT_TRUE(memory.kept);
    EXPECT_EQ(*memory.kept, QByteArray("[]"));
}

TEST_F(RelayRegistryTest, AListAnOlderBuildKeptInTheSettingsMovesToTheVault)
{
    const RelayDevices::Device phone = RelayTestDevice().record();
    defaults.setData(DefaultsKeys::relayDevicesFormer, devicesJson({phone}));
    EXPECT_EQ(makeRegistry()->devices(), QList<RelayDevices::Device>{phone});
    EXPECT_FALSE(defaults.contains(DefaultsKeys::relayDevicesFormer));
    EXPECT_EQ(makeRegistry()->devices(), QList<RelayDevices::Device>{phone});
}

TEST_F(RelayRegistryTest, AnUnreadableListGivesNoDevicesAndIsLeftAsItIs)
{
    const RelayTestDevice phone;
    QJsonObject noKey = encodeRecord(phone.record());
    noKey.remove(QStringLiteral("key"));
    for (const QByteArray& kept : {QByteArray("{\"not\":\"a list\"}"),
                                   QJsonDocument(QJsonArray{encodeRecord(phone.record()), noKey}).toJson()}) {
        memory.kept = kept;
        memory.saves = 0;
        EXPECT_TRUE(makeRegistry()->devices().isEmpty());
        EXPECT_EQ(memory.kept, kept);
        EXPECT_EQ(memory.saves, 0);
    }
}

TEST_F(RelayRegistryTest, AnsweredRequestsHoldingAnythingButWholeNumbersAreDroppedWhole)
{
    defaults.setData(DefaultsKeys::relayAnswered, R"({"a":1766000000000,"b":"soon"})");
    const RelayTestDevice phone;
    memory.kept = devicesJson({phone.record()});
    const auto registry = makeRegistry();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // "a" was not kept, so a fresh request of that id is admitted.
    Envelope request{.id = QStringLiteral("a"), .ts = nowMs(now)};
    EXPECT_EQ(registry->checkFresh(request, now).verdict, Admission::Verdict::admitted);
}

TEST_F(RelayRegistryTest, SealKeysAgreeWithTheDeviceAndEndWhenItIsForgotten)
{
    const RelayTestDevice phone;
    const RelayTestDevice other;
    RelayDevices::Device withoutAgreement = other.record(QStringLiteral("Old tablet"));
    withoutAgreement.agreementKey.reset();
    memory.kept = devicesJson({phone.record(), withoutAgreement});
    const auto registry = makeRegistry();
    ASSERT_EQ(registry->devices().size(), 2);
    EXPECT_EQ(registry->sealKey(phone.id), phone.sealKeyWith(agreement));
    EXPECT_EQ(registry->sealKey(other.id), std::nullopt);
    EXPECT_EQ(registry->sealKey(QStringLiteral("stranger")), std::nullopt);

    QSignalSpy changed(registry.get(), &RelayDevices::devicesChanged);
    registry->forget(phone.id);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(registry->sealKey(phone.id), std::nullopt);
    EXPECT_EQ(makeRegistry()->devices(), QList<RelayDevices::Device>{withoutAgreement});
}

TEST_F(RelayRegistryTest, ReplaysAreRefusedAfterARestartToo)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Ids are the phone's text: the kept map must read back whatever they hold.
    const QString ids[] = {QStringLiteral("r-1"), QStringLiteral("a \"quoted\" \\ id/with\tcontrols"),
                           QStringLiteral("r\u00e9ponse-\u4e00")};
    for (const QString& id : ids)
        EXPECT_EQ(makeRegistry()->checkFresh(Envelope{.id = id, .ts = nowMs(now)}, now).verdict,
                  Admission::Verdict::admitted);
    for (const QString& id : ids)
        EXPECT_EQ(makeRegistry()->checkFresh(Envelope{.id = id, .ts = nowMs(now)}, now.addSecs(60)),
                  (Admission{Admission::Verdict::refused, QStringLiteral("That request was already answered.")}))
            << id.toStdString();
}

TEST_F(RelayRegistryTest, ABurstOfAdmissionsWritesTheAnsweredRequestsOnceNotOnEach)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto registry = makeRegistry();
    QSignalSpy written(&defaults, &Defaults::changed);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(registry->checkFresh(Envelope{.id = QString::number(i), .ts = nowMs(now)}, now).verdict,
                  Admission::Verdict::admitted);
    EXPECT_TRUE(written.isEmpty());
    // Kept in memory meanwhile: a replay is refused before anything is written.
    EXPECT_EQ(registry->checkFresh(Envelope{.id = QStringLiteral("7"), .ts = nowMs(now)}, now).verdict,
              Admission::Verdict::refused);
    ASSERT_TRUE(waitUntil([&] { return !written.isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(written.size(), 1);
    EXPECT_EQ(written.front().front().toString(), DefaultsKeys::relayAnswered.toString());
    registry.reset();
    EXPECT_EQ(makeRegistry()->checkFresh(Envelope{.id = QStringLiteral("199"), .ts = nowMs(now)}, now).verdict,
              Admission::Verdict::refused);
}

class RelayKeychain : public SecretServiceTest {};

TEST_F(RelayKeychain, TheAgreementKeyIsMadeOnceAndTheDeviceListKeptAsBase64)
{
    const DeviceVault vault = DeviceVault::inKeychain(keychain);
    const auto first = vault.open();
    ASSERT_TRUE(first) << first.error().message().toStdString();
    EXPECT_EQ(first->devices, std::nullopt);
    const auto again = vault.open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->agreement.publicKey().x963(), first->agreement.publicKey().x963());
    const auto stored = keychain.read(QStringLiteral("relay-agreement-key"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(QByteArray::fromBase64(*stored).size(), 32);

    // Saving does not wait for the keychain; the item follows.
    vault.save("[]");
    ASSERT_TRUE(waitUntil([&] { return keychain.read(QStringLiteral("relay-devices")) == QByteArray("W10="); }));
    EXPECT_EQ(vault.open()->devices, QByteArray("[]"));
    ASSERT_TRUE(keychain.write(QStringLiteral("relay-devices"), "not base64!"));
    EXPECT_EQ(vault.open()->devices, std::nullopt);

    // A key that is not one is replaced.
    ASSERT_TRUE(keychain.write(QStringLiteral("relay-agreement-key"), QByteArray(32, '\xff').toBase64()));
    EXPECT_NE(vault.open()->agreement.publicKey().x963(), first->agreement.publicKey().x963());
}
