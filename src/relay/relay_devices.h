#pragma once

#include "relay/admission.h"
#include "relay/device_vault.h"
#include "relay/envelope.h"
#include "relay/link_error.h"
#include "relay/pairing_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class Defaults;

namespace MacLink {

// What the user is asked before a device is allowed: its cleaned name and
// kind, the six digits both sides computed, and a warning when it replaces
// or doubles a device allowed before.
struct ApprovalAsk {
    QString name;
    QString kind;
    QString code;
    std::optional<QString> note;
};

// A request that passed admission, opened, with the key its reply is
// sealed under.
struct OpenedRequest {
    Message message;
    QByteArray sealKey;
};

// Why a request is not acted on: the sentence the refusal carries, whether
// the device must pair again, and the key to seal the refusal under when
// one is held for the sender.
struct RequestRefusal {
    QString message;
    bool unpaired = false;
    std::optional<QByteArray> sealKey;
};

// The registry of the devices that may drive this computer over the phone
// link: the allowed devices with their keys, this computer's key-agreement
// key, the seal key of each device, pairings in progress and the requests
// already answered. The list and the key are read from the vault only when
// the relay first needs them, off the interface thread. Lives on the
// interface thread.
class RelayDevices : public QObject {
    Q_OBJECT

public:
    // Shows `ask` and calls `answer` once with whether the user allowed it.
    using Confirm = std::function<void(const ApprovalAsk& ask, std::function<void(bool)> answer)>;
    using SealKeyResult = std::expected<QByteArray, LinkError>;

    // A phone or browser the user allowed on this computer, as the keychain
    // keeps it (read and written with record_coding.h). Its signing key checks
    // every request it sends; without an agreement key nothing can be sealed
    // for it, so it is not admitted until it pairs again.
    struct Device {
        QString id;
        QString name;
        QString kind;
        // Base64 of the X9.63 points.
        QString key;
        QDateTime added;
        std::optional<QString> agreementKey;

        template <typename Coder> void visit(Coder& coder)
        {
            coder(QStringLiteral("id"), id);
            coder(QStringLiteral("name"), name);
            coder(QStringLiteral("kind"), kind);
            coder(QStringLiteral("key"), key);
            coder(QStringLiteral("added"), added);
            coder(QStringLiteral("agreementKey"), agreementKey);
        }
        bool operator==(const Device&) const = default;
    };

    // Where the vault stands: not read yet, being read, read, or not readable.
    enum class Vault { closed, opening, open, failed };

    // Reads the answered requests from `defaults`; the vault waits for `open`.
    RelayDevices(Defaults& defaults, DeviceVault vault, Confirm confirm, QString macID, QObject* parent = nullptr);
    // Keeps the answered requests not yet written.
    ~RelayDevices() override;

    // The app's registry: the standard defaults, the app's keychain and this
    // computer's relay id. It asks through `confirm`; without one it declines.
    static std::unique_ptr<RelayDevices> standard(Confirm confirm);

    // Reads the vault on the pool unless it is open or being read; a vault
    // that failed is read again. Then the device list is the vault's (a list
    // an older build kept in the defaults moves there when the vault has
    // none), or the failure is kept and nothing is written.
    void openVault();
    Vault vault() const { return m_vaultState; }
    // Why the vault could not be read, while it could not.
    const QString& vaultProblem() const { return m_vaultProblem; }

    const QList<Device>& devices() const { return m_devices; }
    // Replaces the list without saving it.
    void setDevices(QList<Device> devices);
    // Held only while the vault is open.
    const PrivateKey& agreement() const { return *m_agreement; }
    const QString& macID() const { return m_macID; }

    // Removes the device and its seal key, and saves the list.
    void forget(const QString& deviceID);
    // The key that seals for the device and opens what it seals; none when
    // it is not allowed or its agreement key does not agree. Derived once.
    std::optional<QByteArray> sealKey(const QString& deviceID);

    // Whether a complete request may be acted on: an allowed device's,
    // signed with its key, sealed, and fresh.
    Admission verifyRequest(const Message& parts, const QDateTime& now);
    // Within five minutes of this computer's clock and not answered before;
    // an admitted request is recorded as answered, also in the defaults.
    Admission checkFresh(const Envelope& envelope, const QDateTime& now);
    // Admits and opens an ordinary request, or says how to refuse it; every
    // refusal is logged by op and reason alone.
    std::expected<OpenedRequest, RequestRefusal> openRequest(const Message& parts, const QDateTime& now);

    // Answers a device's offer to pair with this computer's nonce in base64.
    std::expected<QString, LinkError> handlePair(const Message& parts, const QDateTime& now);
    // Checks the revealed nonce against the commitment, asks the user, and
    // calls `done` with the device's seal key or the refusal.
    void handlePairReveal(const Message& parts, const QDateTime& now, std::function<void(SealKeyResult)> done);
    // The warning shown when the device replaces or doubles an allowed one.
    std::optional<QString> approvalNote(const QString& deviceID, const QString& name) const;
    // The name a device is shown and kept under: no control characters, no
    // spaces around, at most 60 characters, "A device" when nothing is left.
    static QString displayName(const QString& offered);

Q_SIGNALS:
    void devicesChanged();
    void vaultChanged();

private:
    struct Challenge {
        PairRequest request;
        QByteArray commitment;
        QByteArray nonce;
        QDateTime at;
    };

    void opened(std::expected<VaultContents, KeychainError> contents);
    void saveDevices();
    // Notes that the answered requests changed; they are written a little
    // later, at quit, or when the registry ends, so a burst of requests
    // writes the settings once.
    void saveAnswered();
    void writeAnswered();
    const Device* deviceWithID(const QString& id) const;
    enum class Answer { refused, allowed };
    // The user's answer about `allowed`, made at the reveal's time.
    void finishReveal(const Device& allowed, Answer answer, const std::function<void(SealKeyResult)>& done);

    Defaults& m_defaults;
    DeviceVault m_vault;
    Confirm m_confirm;
    Vault m_vaultState = Vault::closed;
    QString m_vaultProblem;
    std::optional<PrivateKey> m_agreement;
    QString m_macID;
    QList<Device> m_devices;
    QHash<QString, Challenge> m_challenges;
    QList<QDateTime> m_begun;
    QHash<QString, QByteArray> m_keys;
    QHash<QString, qint64> m_answered;
    QTimer m_answeredWrite;
    bool m_answeredUnwritten = false;
    QHash<QString, QDateTime> m_declined;
    bool m_asking = false;
};

} // namespace MacLink
