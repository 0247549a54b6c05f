/*
 * Translates between a PhoenixFrame and what goes over the socket, in the version the object was
 * built with. For v1 the text functions hand over to PhoenixFrame itself; for v2 they build and
 * read the JSON array, and broadcasts take a binary path with a layout of its own in each
 * direction. Nothing but the version is kept, so calls do not depend on each other, and input that
 * does not fit yields no frame.
 */
#include "support/account/realtime_wire.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr quint8 userBroadcastPush = 3;
constexpr quint8 userBroadcast = 4;
constexpr quint8 jsonEncoding = 1;

// An absent text still fills its slot with null, so the array keeps the five items decodeText()
// asks for.
QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

std::optional<QString> textOf(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

std::optional<RealtimeWire::Version> RealtimeWire::fromName(const QString& vsn)
{
    if (vsn.isEmpty() || vsn == u"1.0.0"_s)
        return Version::v1;
    if (vsn == u"2.0.0"_s)
        return Version::v2;
    return std::nullopt;
}

RealtimeWire::Frame RealtimeWire::encode(const PhoenixFrame& frame) const
{
    if (m_version == Version::v1)
        return QString::fromUtf8(frame.encode());
    // A user's broadcast goes as its binary form, its payload as JSON.
    if (frame.event == u"broadcast"_s && frame.payload.value(u"type"_s) == u"broadcast"_s) {
        const QByteArray topic = frame.topic.value_or(QString()).toUtf8();
        const QByteArray event = frame.payload.value(u"event"_s).toString().toUtf8();
        const QByteArray payload = QJsonDocument(frame.payload.value(u"payload"_s).toObject()).toJson(QJsonDocument::Compact);
        QByteArray bytes;
        // Lengths count UTF-8 bytes, not characters. Topic "room:1" and event "move" give the
        // bytes 4, 6, 4, 0, 1, then both texts and the payload; the 0 says that no metadata
        // follows.
        bytes.append(char(userBroadcast)).append(char(topic.size())).append(char(event.size())).append(char(0));
        bytes.append(char(jsonEncoding)).append(topic).append(event).append(payload);
        return bytes;
    }
    const QJsonArray array{textOrNull(frame.joinRef), textOrNull(frame.ref), frame.topic.value_or(QString()), frame.event,
                           frame.payload};
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<PhoenixFrame> RealtimeWire::decodeText(const QString& text) const
{
    if (m_version == Version::v1)
        return PhoenixFrame::decode(text.toUtf8());
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonArray array = document.array();
    if (!document.isArray() || array.size() != 5 || !array.at(3).isString())
        return std::nullopt;
    return PhoenixFrame{.topic = textOf(array.at(2)),
                        .event = array.at(3).toString(),
                        .payload = array.at(4).toObject(),
                        .ref = textOf(array.at(1)),
                        .joinRef = textOf(array.at(0))};
}

std::optional<PhoenixFrame> RealtimeWire::decodeBinary(const QByteArray& bytes) const
{
    constexpr qsizetype head = 7;
    if (m_version != Version::v2 || bytes.size() < head || quint8(bytes.at(0)) != userBroadcastPush)
        return std::nullopt;
    // Through quint8, as a plain char may be signed and a length of 200 would then read as -56.
    const auto length = [&](int at) { return qsizetype(quint8(bytes.at(at))); };
    qsizetype at = head;
    // mid() cuts a field short at the end of the bytes, while `at` still moves by the full size,
    // so an overrun shows in the check below.
    const auto next = [&](qsizetype size) {
        const QByteArray field = bytes.mid(at, size);
        at += size;
        return field;
    };
    const QByteArray joinRef = next(length(1));
    const QByteArray ref = next(length(2));
    const QByteArray topic = next(length(3));
    const QByteArray event = next(length(4));
    const QByteArray metadata = next(length(5));
    // Has to come before sliced(), which needs a position within the bytes. Lengths 1, 1, 6, 4 and
    // 0 leave `at` at 7 + 12 = 19, where the payload starts.
    if (at > bytes.size() || quint8(bytes.at(6)) != jsonEncoding)
        return std::nullopt;
    const QJsonDocument payload = QJsonDocument::fromJson(bytes.sliced(at));
    QJsonObject broadcast{{u"type"_s, u"broadcast"_s}, {u"event"_s, QString::fromUtf8(event)},
                          {u"payload"_s, payload.object()}};
    if (!metadata.isEmpty())
        broadcast.insert(u"meta"_s, QJsonDocument::fromJson(metadata).object());
    return PhoenixFrame{.topic = QString::fromUtf8(topic),
                        .event = u"broadcast"_s,
                        .payload = broadcast,
                        .ref = ref.isEmpty() ? std::nullopt : std::optional(QString::fromUtf8(ref)),
                        .joinRef = joinRef.isEmpty() ? std::nullopt : std::optional(QString::fromUtf8(joinRef))};
}
