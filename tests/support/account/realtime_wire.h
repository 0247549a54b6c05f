#pragma once

#include "account/phoenix_frame.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// The realtime service's two serializers, as a client picks one with "vsn"
// in the socket's address: "1.0.0" writes every message as a JSON object;
// "2.0.0" (the official client's default) writes it as a JSON array
// [join_ref, ref, topic, event, payload], and carries a user's broadcasts as
// binary frames: kind 3 from a client (join_ref, ref, topic, event and
// metadata lengths, then the payload's encoding), kind 4 to a client (topic,
// event and metadata lengths, then the encoding).
class RealtimeWire {
public:
    enum class Version { v1, v2 };
    // A frame as it goes on the socket: text or binary.
    using Frame = std::variant<QString, QByteArray>;

    // The version a socket's "vsn" names; none for one the service lacks.
    static std::optional<Version> fromName(const QString& vsn);

    explicit RealtimeWire(Version version) : m_version(version) {}

    Frame encode(const PhoenixFrame& frame) const;
    std::optional<PhoenixFrame> decodeText(const QString& text) const;
    std::optional<PhoenixFrame> decodeBinary(const QByteArray& bytes) const;

private:
    Version m_version;
};
