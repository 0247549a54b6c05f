#pragma once

#include "relay/link_error.h"

#include <QByteArray>

#include <expected>

namespace MacLink {

// AES-256-GCM in the combined form the link carries: the 12-byte nonce, the
// ciphertext, then the 16-byte tag, authenticating `context`.
// Fails `unsealable` when no fresh nonce can be drawn or the cipher fails.
std::expected<QByteArray, LinkError> sealBox(const QByteArray& key, const QByteArray& plaintext,
                                             const QByteArray& context);
// Fails `unreadable` for a box too short to be one, a wrong key, an altered
// box or another context.
std::expected<QByteArray, LinkError> openBox(const QByteArray& key, const QByteArray& box, const QByteArray& context);

} // namespace MacLink
