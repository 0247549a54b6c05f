#pragma once

#include "relay/envelope.h"
#include "relay/link_error.h"
#include "relay/p256_key.h"

#include <QByteArray>
#include <QJsonValue>

#include <expected>
#include <optional>

namespace MacLink {

// The largest slice of payload text one envelope carries.
constexpr qsizetype partLength = 60'000;
// Inflation limits: an ordinary request, and a pairing request.
constexpr qsizetype requestLimit = 64 * 1024 * 1024;
constexpr qsizetype pairingLimit = 16 * 1024;

// Raw DEFLATE (no header, no checksum) of `bytes`.
QByteArray deflateRaw(const QByteArray& bytes);
// Inflates raw DEFLATE in 64 KiB steps and stops as soon as the output is
// longer than `limit`, so a stream that expands without end costs at most
// the limit and one step.
std::expected<QByteArray, LinkError> inflate(const QByteArray& compressed, qsizetype limit);

// What a message says besides its record.
struct Addressing {
    QString id;
    QString to;
    QString from;
    Op op = Op::checkouts;
};

struct WriteOptions {
    // Seals for the receiver when given.
    std::optional<QByteArray> sealKey;
    std::optional<QString> refusal;
    // Signs the whole payload text, stamped with `signedAt`.
    const PrivateKey* signer = nullptr;
    qint64 signedAt = 0;
};

// The envelopes of one message carrying `record`: compact JSON, raw DEFLATE,
// sealed when a key is given, base64, cut into slices of `partLength`. A
// seal that fails gives no envelopes at all, never unsealed ones.
std::expected<Message, LinkError> writeMessage(const QJsonValue& record, const Addressing& addressing,
                                               const WriteOptions& options);

// Whether the first part's `ts` and `sig` sign the message's whole payload
// text under `key`. Every failure is false.
bool verifySignature(const Message& parts, const PublicKey& key);

// A sealed message opened into one plain envelope; a plain one unchanged.
std::expected<Message, LinkError> open(const Message& parts, const QByteArray& key);

// The record a message carries: joined, decoded, opened with `key` when it
// is sealed, inflated under `limit` and parsed as JSON.
std::expected<QJsonValue, LinkError> openPayload(const Message& parts, const std::optional<QByteArray>& key,
                                                 qsizetype limit);

} // namespace MacLink
