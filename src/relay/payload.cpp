/*
 * Turns a JSON record into the envelopes of one message and back. Writing runs in a fixed order:
 * JSON, raw DEFLATE, optional seal, base64, optional signature, slicing. Reading undoes it from
 * sorted and joined parts, and each step that fails ends the call with a `LinkError`. The
 * signature covers the base64 text as sent, so a sealed message can be checked without its seal
 * key, and has to be checked before `open` replaces that text. The functions share no state;
 * everything travels in their arguments and results.
 */
#include "relay/payload.h"

#include "relay/link_context.h"
#include "relay/seal_box.h"
#include "relay/strict_base64.h"

#include "platform/json_reader.h"
#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

namespace MacLink {

namespace {

// A negative window size tells zlib to read and write raw DEFLATE with a window of 2^15 bytes.
// `deflateRaw` and `inflate` must both use it, or neither could read what the other expects.
constexpr int rawWindowBits = -15;
constexpr qsizetype inflateStep = 64 * 1024;

QByteArray recordBytes(const QJsonValue& record)
{
    // Only a number with no JSON text fails, and the link's records hold
    // none: dates are written from valid instants.
    const auto bytes = JsonWriter::write(record, {.slashes = JsonWriter::Slashes::Plain});
    // Q_ASSERT is compiled out of release builds, where the fallback below gives an empty array
    // instead of reading a missing value.
    Q_ASSERT(bytes);
    return bytes.value_or(QByteArray());
}

// Sealing and opening must build the same context, so this takes the same four fields in the same
// order as `writeMessage`. The part number is not among them, because the seal covers the message
// as a whole and not a slice.
QByteArray sealContextOf(const Envelope& envelope)
{
    return sealContext(envelope.id, envelope.op, envelope.from, envelope.to);
}

struct Decoded {
    Message sorted;
    QByteArray bytes;
};

// The ordered parts and the bytes their joined text stands for.
std::expected<Decoded, LinkError> decodeParts(const Message& parts)
{
    if (parts.isEmpty())
        return std::unexpected(LinkError(LinkError::Kind::garbled));
    // The caller's list is const and sorting works in place, so a copy is sorted. Parts may arrive
    // in any order, and joining them unsorted would give other bytes.
    Message sorted = parts;
    sortParts(sorted);
    auto bytes = decodeBase64(joinedData(sorted).toLatin1());
    if (!bytes)
        return std::unexpected(LinkError(LinkError::Kind::garbled));
    return Decoded{std::move(sorted), std::move(*bytes)};
}

} // namespace

QByteArray deflateRaw(const QByteArray& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, rawWindowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream and gives the worst-case size, which lets a single
    // Z_FINISH call write everything without a loop. The buffer is cut to the bytes really written
    // afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

std::expected<QByteArray, LinkError> inflate(const QByteArray& compressed, qsizetype limit)
{
    z_stream stream{};
    if (inflateInit2(&stream, rawWindowBits) != Z_OK)
        return std::unexpected(LinkError(LinkError::Kind::corrupt, QStringLiteral("the decompressor did not start")));
    // `position` counts the input already handed to zlib, not the input it has consumed.
    qsizetype position = 0;
    QByteArray output;
    QByteArray step(inflateStep, Qt::Uninitialized);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // New input is handed over only once zlib has used up the last piece; doing it earlier
        // would skip bytes. At the end of the input `take` is 0, so a stream without its final
        // block makes no progress and ends as Z_BUF_ERROR. Empty input takes the same way out.
        if (stream.avail_in == 0) {
            const qsizetype take = std::min(inflateStep, compressed.size() - position);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData() + position));
            stream.avail_in = uInt(take);
            position += take;
        }
        stream.next_out = reinterpret_cast<Bytef*>(step.data());
        stream.avail_out = uInt(step.size());
        status = ::inflate(&stream, Z_NO_FLUSH);
        // `step` is reused for each round, so only the part zlib filled this time is appended.
        // With 1,536 bytes of room left, 65,536 - 1,536 = 64,000 bytes are new.
        const qsizetype produced = step.size() - qsizetype(stream.avail_out);
        if (status != Z_OK && status != Z_STREAM_END) {
            // With input and room to spare, zlib only stops short when the
            // stream has ended before its last block.
            const QString why = status == Z_BUF_ERROR ? QStringLiteral("the stream ends too soon")
                                                      : QString::fromLatin1(stream.msg ? stream.msg : "inflate failed");
            inflateEnd(&stream);
            return std::unexpected(LinkError(LinkError::Kind::corrupt, why));
        }
        output.append(step.constData(), produced);
        // Output of exactly `limit` bytes passes. Under `pairingLimit`, 16,384 bytes are accepted
        // and 16,385 give `tooLarge`. Checking inside the loop keeps the rest of the stream from
        // being expanded.
        if (output.size() > limit) {
            inflateEnd(&stream);
            return std::unexpected(LinkError(LinkError::Kind::tooLarge));
        }
    }
    inflateEnd(&stream);
    return output;
}

std::expected<Message, LinkError> writeMessage(const QJsonValue& record, const Addressing& addressing,
                                               const WriteOptions& options)
{
    // Compression comes before sealing, since sealed bytes look random and would hardly shrink.
    QByteArray bytes = deflateRaw(recordBytes(record));
    if (options.sealKey) {
        auto sealed = sealBox(*options.sealKey, bytes,
                              sealContext(addressing.id, addressing.op, addressing.from, addressing.to));
        if (!sealed)
            return std::unexpected(sealed.error());
        bytes = std::move(*sealed);
    }
    const QString text = QString::fromLatin1(bytes.toBase64());
    // Rounds up, so a text of 60,000 characters makes one part and 60,001 make (60,001 + 59,999) /
    // 60,000 = 2. A text of 150,000 is cut into 60,000, 60,000 and 30,000. The minimum of 1 means
    // a message has at least one envelope.
    const qsizetype count = std::max<qsizetype>(1, (text.size() + partLength - 1) / partLength);
    std::optional<qint64> ts;
    std::optional<QString> sig;
    // Signing happens once over the uncut text, and each part then carries the same `ts` and
    // `sig`. Without a signer both stay empty, which `verifySignature` answers with false.
    if (options.signer) {
        ts = options.signedAt;
        sig = QString::fromLatin1(
            options.signer
                ->sign(signatureBase(addressing.id, addressing.op, addressing.from, addressing.to, *ts, text))
                .toBase64());
    }
    Message parts;
    for (qsizetype i = 0; i < count; ++i) {
        Envelope part{
            .id = addressing.id,
            .to = addressing.to,
            .from = addressing.from,
            .op = addressing.op,
            .part = i,
            .parts = count,
            .data = text.mid(i * partLength, partLength),
            .error = options.refusal,
            .ts = ts,
            .sig = sig,
        };
        // The flag is set only for a sealed message and is otherwise left unset, not written as
        // false.
        if (options.sealKey)
            part.sealed = true;
        parts.append(std::move(part));
    }
    return parts;
}

bool verifySignature(const Message& parts, const PublicKey& key)
{
    if (parts.isEmpty())
        return false;
    const Envelope& first = parts.front();
    if (!first.ts || !first.sig)
        return false;
    // The signature is itself base64, and text that doesn't decode counts as unsigned rather than
    // as an error.
    const auto signature = decodeBase64(first.sig->toLatin1());
    if (!signature)
        return false;
    return key.verifies(signatureBase(first.id, first.op, first.from, first.to, *first.ts, joinedData(parts)),
                        *signature);
}

std::expected<Message, LinkError> open(const Message& parts, const QByteArray& key)
{
    // Decoding comes before the sealed check, so a plain message whose text is not valid base64
    // fails here too, although its bytes are not used.
    auto decoded = decodeParts(parts);
    if (!decoded)
        return std::unexpected(decoded.error());
    const Envelope& first = decoded->sorted.front();
    if (!first.isSealed())
        return parts;
    auto plaintext = openBox(key, decoded->bytes, sealContextOf(first));
    if (!plaintext)
        return std::unexpected(plaintext.error());
    // The copy keeps the addressing, while part, count and data are rewritten to describe one
    // whole message. The data is still compressed, and may be longer than `partLength`. Clearing
    // `sealed` lets `openPayload` read the result without a key. `ts` and `sig` are carried over
    // but belong to the sealed text, not to this one.
    Envelope opened = first;
    opened.part = 0;
    opened.parts = 1;
    opened.data = QString::fromLatin1(plaintext->toBase64());
    opened.sealed.reset();
    return Message{opened};
}

std::expected<QJsonValue, LinkError> openPayload(const Message& parts, const std::optional<QByteArray>& key,
                                                 qsizetype limit)
{
    auto decoded = decodeParts(parts);
    if (!decoded)
        return std::unexpected(decoded.error());
    QByteArray compressed = std::move(decoded->bytes);
    // A key is needed only for a sealed message: with none, a plain message is still read and a
    // sealed one gives `noKey`. A key given for a plain message goes unused.
    if (decoded->sorted.front().isSealed()) {
        if (!key)
            return std::unexpected(LinkError(LinkError::Kind::noKey));
        auto plaintext = openBox(*key, compressed, sealContextOf(decoded->sorted.front()));
        if (!plaintext)
            return std::unexpected(plaintext.error());
        compressed = std::move(*plaintext);
    }
    auto json = inflate(compressed, limit);
    if (!json)
        return std::unexpected(json.error());
    // Only an object or an array is accepted at the top, so a payload holding a bare number or
    // string is `undecodable`.
    auto value = JsonReader::read(*json, {.top = JsonReader::Top::ObjectOrArray});
    if (!value)
        return std::unexpected(
            LinkError(LinkError::Kind::undecodable, QStringLiteral("the payload is ") + value.error().message()));
    return std::move(*value);
}

} // namespace MacLink
