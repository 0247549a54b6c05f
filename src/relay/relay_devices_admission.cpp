// Admitting a request from a paired device: who sent it, whether its
// signature and seal hold, whether it is fresh, and only then opening it.
// Refusals are logged by op and reason; nothing of the payload, the keys or
// the signature reaches the log.

#include "relay/relay_devices.h"

#include "relay/payload.h"
#include "relay/strict_base64.h"

#include "platform/log.h"

namespace MacLink {

namespace {

// How far a request's stamp may lie from this computer's clock, either way.
constexpr qint64 freshnessMs = 300'000;

} // namespace

Admission RelayDevices::verifyRequest(const Message& parts, const QDateTime& now)
{
    const Admission notAllowed{Admission::Verdict::notAllowed, {}};
    if (parts.isEmpty())
        return notAllowed;
    const Envelope& first = parts.front();
    if (!first.sig || !first.isSealed())
        return notAllowed;
    const Device* device = deviceWithID(first.from);
    if (!device || !device->agreementKey)
        return notAllowed;
    const auto bytes = decodeBase64(device->key.toLatin1());
    const auto signer = bytes ? PublicKey::fromX963(*bytes) : std::nullopt;
    if (!signer || !verifySignature(parts, *signer))
        return notAllowed;
    return checkFresh(first, now);
}

Admission RelayDevices::checkFresh(const Envelope& envelope, const QDateTime& now)
{
    if (!envelope.ts)
        return {Admission::Verdict::notAllowed, {}};
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Compared as bounds so a hostile stamp far from now cannot overflow.
    if (*envelope.ts < nowMs - freshnessMs || *envelope.ts > nowMs + freshnessMs)
        return {Admission::Verdict::refused,
                QStringLiteral("This device's clock and the computer's are more than five minutes apart.")};
    m_answered.removeIf([&](const auto& entry) { return entry.value() < nowMs - freshnessMs; });
    if (m_answered.contains(envelope.id))
        return {Admission::Verdict::refused, QStringLiteral("That request was already answered.")};
    m_answered.insert(envelope.id, *envelope.ts);
    saveAnswered();
    return {Admission::Verdict::admitted, {}};
}

std::expected<OpenedRequest, RequestRefusal> RelayDevices::openRequest(const Message& parts, const QDateTime& now)
{
    if (parts.isEmpty())
        return std::unexpected(RequestRefusal{});
    const Envelope& first = parts.front();
    const QString op = enumName(first.op);
    const Admission admission = verifyRequest(parts, now);
    if (admission.verdict == Admission::Verdict::notAllowed) {
        qCInfo(lcRelay, "Relay refused %s from a device not allowed here", qUtf8Printable(op));
        return std::unexpected(RequestRefusal{
            .message = QStringLiteral("This computer answers only devices you've allowed on it. Update Tavrin on this "
                                      "device, then allow it on the computer."),
            .unpaired = true,
        });
    }
    const auto key = sealKey(first.from);
    const auto refuse = [&](const QString& message) {
        qCInfo(lcRelay, "Relay refused %s: %s", qUtf8Printable(op), qUtf8Printable(message));
        return std::unexpected(RequestRefusal{.message = message, .sealKey = key});
    };
    if (admission.verdict == Admission::Verdict::refused)
        return refuse(admission.message);
    const auto opened = key ? open(parts, *key) : std::unexpected(LinkError(LinkError::Kind::noKey));
    if (!opened) {
        // A key that does not open what the device sealed is not a key to
        // seal the refusal under: the device reads it in the clear and is
        // told to pair again.
        qCInfo(lcRelay, "Relay refused %s: it does not open", qUtf8Printable(op));
        return std::unexpected(RequestRefusal{
            .message = QStringLiteral("This computer couldn't open that. Allow this device on it again."),
            .unpaired = true,
        });
    }
    return OpenedRequest{.message = *opened, .sealKey = *key};
}

} // namespace MacLink
