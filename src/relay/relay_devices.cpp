/*
 * Keeps the registry's lasting state: the device list in the vault, the answered requests in the
 * defaults, and the derived seal keys in memory only. Construction loads the answered requests;
 * openVault starts the vault's reading in the background, and opened takes the result and settles
 * the state. Until that state is open, saveDevices writes nothing, so a list not yet read cannot
 * be overwritten. Changes to the devices are saved at once, while answered requests are gathered
 * and written together.
 */
#include "relay/relay_devices.h"

#include "relay/device_id.h"
#include "relay/pairing_checks.h"
#include "relay/record_coding.h"
#include "relay/strict_base64.h"

#include "platform/background_work.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/json_writer.h"
#include "platform/keychain.h"
#include "platform/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace MacLink {

namespace {

// How long admitted request ids wait in memory before they are written.
constexpr std::chrono::seconds answeredWriteDelay{5};

// The list, or none when the bytes are not a JSON array or one entry does not read; none is thus
// distinct from an empty list. RecordReader::read returns the reason for a failure, so a value
// from it means the read failed.
std::optional<QList<RelayDevices::Device>> devicesFromJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QList<RelayDevices::Device> devices;
    if (error.error != QJsonParseError::NoError || !document.isArray()
        || RecordReader::read(document.array(), devices))
        return std::nullopt;
    return devices;
}

// The answered requests kept in the defaults; a map holding anything but
// whole numbers is dropped whole.
QHash<QString, qint64> answeredFrom(Defaults& defaults)
{
    QHash<QString, qint64> answered;
    const QJsonObject kept = defaults.objectValue(DefaultsKeys::relayAnswered).value_or(QJsonObject());
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        qint64 ts = 0;
        if (RecordReader::read(it.value(), ts))
            return {};
        answered.insert(it.key(), ts);
    }
    return answered;
}

} // namespace

// The defaults are held by reference and written again in the destructor, so they must outlive the
// registry.
RelayDevices::RelayDevices(Defaults& defaults, DeviceVault vault, Confirm confirm, QString macID, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_vault(std::move(vault)), m_confirm(std::move(confirm)),
      m_macID(std::move(macID))
{
    m_answered = answeredFrom(m_defaults);
    m_answeredWrite.setSingleShot(true);
    m_answeredWrite.setInterval(answeredWriteDelay);
    connect(&m_answeredWrite, &QTimer::timeout, this, &RelayDevices::writeAnswered);
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &RelayDevices::writeAnswered);
}

RelayDevices::~RelayDevices()
{
    writeAnswered();
}

void RelayDevices::openVault()
{
    // A second call during a read would start another one; the closed and failed states go on. The
    // state changes before the signal, so a listener that calls this again returns here.
    if (m_vaultState == Vault::opening || m_vaultState == Vault::open)
        return;
    m_vaultState = Vault::opening;
    Q_EMIT vaultChanged();
    runInBackground(this, m_vault.open, [this](std::expected<VaultContents, KeychainError> contents) {
        opened(std::move(contents));
    });
}

void RelayDevices::opened(std::expected<VaultContents, KeychainError> contents)
{
    // The device list and agreement key stay as they were, and the failed state keeps saveDevices
    // from writing until a later openVault succeeds.
    if (!contents) {
        m_vaultState = Vault::failed;
        m_vaultProblem = contents.error().message();
        qCWarning(lcRelay, "Relay cannot read its paired devices: %s", qUtf8Printable(m_vaultProblem));
        Q_EMIT vaultChanged();
        return;
    }
    m_agreement = std::move(contents->agreement);
    QList<RelayDevices::Device> devices;
    if (contents->devices) {
        // A list that does not read stays where it is until the next change
        // writes over it.
        devices = devicesFromJson(*contents->devices).value_or(QList<Device>());
    } else {
        devices = devicesFromJson(m_defaults.dataValue(DefaultsKeys::relayDevicesFormer).value_or(QByteArray()))
                      .value_or(QList<Device>());
    }
    // Must come before the calls below: saveDevices does nothing unless the vault is open, and
    // listeners to devicesChanged already find the agreement key and the open state.
    m_vaultState = Vault::open;
    m_vaultProblem.clear();
    setDevices(std::move(devices));
    // Even an empty list is saved, so that the vault has one of its own from here on.
    if (!contents->devices)
        saveDevices();
    m_defaults.remove(DefaultsKeys::relayDevicesFormer);
    Q_EMIT vaultChanged();
}

std::unique_ptr<RelayDevices> RelayDevices::standard(Confirm confirm)
{
    // Calling an empty std::function would throw, so a missing confirm is replaced by one that
    // refuses.
    if (!confirm)
        confirm = [](const ApprovalAsk&, std::function<void(bool)> answer) { answer(false); };
    const Keychain keychain;
    return std::make_unique<RelayDevices>(Defaults::standard(), DeviceVault::inKeychain(keychain), std::move(confirm),
                                          deviceID(Defaults::standard()));
}

void RelayDevices::setDevices(QList<Device> devices)
{
    // Compares every field and the order, so setting an equal list sends no signal.
    if (devices == m_devices)
        return;
    m_devices = std::move(devices);
    Q_EMIT devicesChanged();
}

void RelayDevices::saveDevices()
{
    // Before the vault is read the list here is not the kept one.
    if (m_vaultState != Vault::open)
        return;
    m_vault.save(QJsonDocument(RecordWriter::write(m_devices).toArray()).toJson(QJsonDocument::Compact));
}

// Points into m_devices, so the result must not be kept across setDevices. Null when no device has
// the id.
const RelayDevices::Device* RelayDevices::deviceWithID(const QString& id) const
{
    for (const Device& device : m_devices) {
        if (device.id == id)
            return &device;
    }
    return nullptr;
}

void RelayDevices::forget(const QString& deviceID)
{
    // Works on a copy because setDevices compares it with the current list; removing in place
    // would make the two equal and send no signal.
    QList<Device> kept = m_devices;
    kept.removeIf([&](const Device& device) { return device.id == deviceID; });
    // sealKey answers from this cache before it looks at the list, so a key left here would still
    // be handed out for a forgotten device.
    m_keys.remove(deviceID);
    setDevices(std::move(kept));
    saveDevices();
}

std::optional<QByteArray> RelayDevices::sealKey(const QString& deviceID)
{
    if (const auto cached = m_keys.constFind(deviceID); cached != m_keys.constEnd())
        return *cached;
    const Device* device = deviceWithID(deviceID);
    // Without an open vault there is no agreement key to derive with. Each step below runs only if
    // the one before gave a value, so bad base64, a bad point or a failed agreement all end in
    // none.
    if (!device || !device->agreementKey || !m_agreement)
        return std::nullopt;
    const auto bytes = decodeBase64(device->agreementKey->toLatin1());
    const auto peer = bytes ? PublicKey::fromX963(*bytes) : std::nullopt;
    const auto secret = peer ? m_agreement->sharedSecret(*peer) : std::nullopt;
    if (!secret)
        return std::nullopt;
    // A failed derivation is not kept: the next request tries again.
    const std::optional<QByteArray> key = deriveSealKey(*secret, deviceID, m_macID);
    if (key)
        m_keys.insert(deviceID, *key);
    return key;
}

void RelayDevices::saveAnswered()
{
    m_answeredUnwritten = true;
    // A running timer is not restarted, so a steady stream of requests cannot put off the write:
    // changes at 0 and 4 seconds are both written at 5.
    if (!m_answeredWrite.isActive())
        m_answeredWrite.start();
}

void RelayDevices::writeAnswered()
{
    // Reached from the timer, at quit and from the destructor; the flag makes a later call with no
    // new change do nothing.
    if (!m_answeredUnwritten)
        return;
    m_answeredUnwritten = false;
    m_answeredWrite.stop();
    // Written piece by piece: a large map made into a JSON object first cost
    // more than the requests it kept.
    QByteArray kept = "{";
    for (auto it = m_answered.constBegin(); it != m_answered.constEnd(); ++it) {
        // More than the opening brace means an entry came before, so the comma goes between
        // entries: two of them give {"a":5,"b":7}, and an empty map gives {}.
        if (kept.size() > 1)
            kept += ',';
        JsonWriter::appendString(kept, it.key());
        kept += ':';
        kept += QByteArray::number(it.value());
    }
    kept += '}';
    // The values must stay whole numbers, as answeredFrom drops the entire map over a single other
    // one.
    m_defaults.setData(DefaultsKeys::relayAnswered, kept);
}

} // namespace MacLink

#include "moc_relay_devices.cpp"
