#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// The two kinds of code the stand-in's auth service hands out and checks:
// access tokens as JSON Web Tokens signed with HMAC-SHA256, and the time-based
// one-time codes of an authenticator app (HMAC-SHA1, 6 digits, 30 s steps).
namespace SignedTokens {

QByteArray sign(const QJsonObject& claims, const QByteArray& secret);
// The claims of a token whose signature `secret` made; none for anything else.
std::optional<QJsonObject> verified(const QByteArray& token, const QByteArray& secret);

// The code an authenticator app shows at `unixTime` for a base32 secret.
QByteArray totpCode(const QByteArray& base32Secret, qint64 unixTime);
// A fresh random base32 secret of 160 bits.
QByteArray newTotpSecret();

} // namespace SignedTokens
