#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace MacLink {

// SHA-256 over the commitment label and the four byte strings in order: the
// device's signing key, its agreement key, this computer's agreement key and
// the device's revealed nonce.
QByteArray commitment(const QByteArray& signingKey, const QByteArray& agreementKey, const QByteArray& macKey,
                      const QByteArray& nonce);

// The label that opens what the pairing code is computed over.
QByteArray pairingCodeLabel();

// Six digits from the SHA-256 of `bytes`, written "123 456".
QString pairingCode(const QByteArray& bytes);

// The 32-byte seal key of one device and this computer: HKDF-SHA-256 over
// the agreement's shared secret, with the seal label as salt and
// "device|computer" ids as info. None when the derivation fails.
std::optional<QByteArray> deriveSealKey(const QByteArray& sharedSecret, const QString& deviceID, const QString& macID);

} // namespace MacLink
