#pragma once

#include "relay/link_error.h"

#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

namespace MacLink {

// A device's offer to pair: its signing key, its name and kind, and the
// pieces this computer insists on (agreement key, the key it was given,
// commitment), which pairing checks rather than the reading.
struct PairRequest {
    QString key;
    QString name;
    QString kind;
    std::optional<QString> agreementKey;
    std::optional<QString> macKey;
    std::optional<QString> commitment;

    QJsonObject toJson() const;
    static std::expected<PairRequest, LinkError> fromJson(const QJsonValue& value);
    bool operator==(const PairRequest&) const = default;
};

// This computer's 32 random bytes for one pairing, in base64.
struct PairChallenge {
    QString nonce;

    QJsonObject toJson() const;
    static std::expected<PairChallenge, LinkError> fromJson(const QJsonValue& value);
    bool operator==(const PairChallenge&) const = default;
};

// The device's nonce that its commitment covers, in base64.
struct PairReveal {
    QString nonce;

    QJsonObject toJson() const;
    static std::expected<PairReveal, LinkError> fromJson(const QJsonValue& value);
    bool operator==(const PairReveal&) const = default;
};

// This computer's key-agreement public key and the pairing scheme it speaks.
struct MacKeyReply {
    static constexpr qint64 scheme = 2;

    QString key;
    std::optional<qint64> pairing;

    QJsonObject toJson() const;
    static std::expected<MacKeyReply, LinkError> fromJson(const QJsonValue& value);
    bool operator==(const MacKeyReply&) const = default;
};

// The empty acknowledgement; any object reads as one.
struct Done {
    QJsonObject toJson() const { return {}; }
    static std::expected<Done, LinkError> fromJson(const QJsonValue& value);
};

// A refusal's payload; the reason is empty when it stands, unsealed, in the
// envelope's own `error`.
struct Refusal {
    QString error;

    QJsonObject toJson() const;
    static std::expected<Refusal, LinkError> fromJson(const QJsonValue& value);
};

} // namespace MacLink
