// Pairing a device: its signed offer with a commitment to a nonce, this
// computer's nonce in answer, the device's reveal, and the user's approval
// of the six digits both sides compute.

#include "relay/relay_devices.h"

#include "relay/pairing_checks.h"
#include "relay/payload.h"
#include "relay/record_coding.h"
#include "relay/strict_base64.h"

#include <QPointer>

#include <openssl/rand.h>

namespace MacLink {

namespace {

// Counts the data of the one part a pairing message may have; exactly 16,384 still passes. It is
// checked before any decoding.
constexpr qsizetype pairingDataLength = 16'384;
// A challenge aged exactly 120,000 ms is already expired, both for a reveal and for the pruning in
// handlePair.
constexpr qint64 challengeLifeMs = 120'000;
// Counted from the time of the reveal that led to the question, not from the moment the user
// answered it.
constexpr qint64 declinePauseMs = 600'000;
constexpr qint64 pairWindowMs = 600'000;
// Shared by all devices, not counted per device: the eleventh pairing begun within the window is
// refused whoever sends it.
constexpr qsizetype pairsPerWindow = 10;
// Also the length demanded of the device's commitment and of the nonce it reveals.
constexpr qsizetype pairingNonceSize = 32;
constexpr qsizetype nameLength = 60;

LinkError refusal(const char* text)
{
    return LinkError(LinkError::Kind::refused, QString::fromUtf8(text));
}

// An empty message is refused here too, so callers may use parts.front() once this returns false.
bool tooLarge(const Message& parts)
{
    return parts.size() != 1 || parts.front().data.size() > pairingDataLength;
}

// Takes the key from the caller because a device being paired may not be in m_devices yet. A key
// that doesn't decode or parse counts as a bad signature.
bool signedBy(const Message& parts, const QString& key)
{
    const auto bytes = decodeBase64(key.toLatin1());
    const auto signer = bytes ? PublicKey::fromX963(*bytes) : std::nullopt;
    return signer && verifySignature(parts, *signer);
}

// No key is passed, since pairing comes before there is one to seal with; errors from reading the
// payload and from decoding the record go back unchanged.
template <typename Record> std::expected<Record, LinkError> openPairing(const Message& parts)
{
    auto payload = openPayload(parts, std::nullopt, pairingLimit);
    if (!payload)
        return std::unexpected(payload.error());
    return decodeRecord<Record>(*payload);
}

// Negative if the clock was set back, which the comparisons below treat as still inside the pause,
// window or lifetime.
qint64 msBetween(const QDateTime& earlier, const QDateTime& later)
{
    return later.toMSecsSinceEpoch() - earlier.toMSecsSinceEpoch();
}

// None when the secure generator fails: a guessable nonce would let a device
// that saw the commitment choose its side of the six digits.
std::optional<QByteArray> secureNonce()
{
    QByteArray nonce(pairingNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), int(nonce.size())) != 1)
        return std::nullopt;
    return nonce;
}

} // namespace

// First step of pairing: checks the offer, keeps it as a challenge and returns this computer's
// nonce in base64. The user isn't asked yet; that waits for handlePairReveal.
std::expected<QString, LinkError> RelayDevices::handlePair(const Message& parts, const QDateTime& now)
{
    if (tooLarge(parts))
        return std::unexpected(refusal("That request to pair is too large."));
    const Envelope& envelope = parts.front();
    auto request = openPairing<PairRequest>(parts);
    if (!request)
        return std::unexpected(request.error());
    // The key comes from the offer itself, so this proves only that the sender holds its private
    // half. Whose device it is gets settled by the user comparing the digits.
    if (!signedBy(parts, request->key))
        return std::unexpected(refusal("That request to pair wasn't signed by the key it offered."));
    const auto agreementBytes = request->agreementKey ? decodeBase64(request->agreementKey->toLatin1()) : std::nullopt;
    if (!agreementBytes || !PublicKey::fromX963(*agreementBytes))
        return std::unexpected(
            refusal("Update Tavrin on this device: this computer now seals everything it sends, and the device can't yet."));
    // The device repeats the computer key it was given. If they differ, the two sides would not be
    // agreeing on a key with each other.
    if (request->macKey != QString::fromLatin1(m_agreement->publicKey().x963().toBase64()))
        return std::unexpected(refusal("This device was given a key that isn't this computer's. Don't pair it on this "
                                       "network or account until you know why."));
    const auto commitment = request->commitment ? decodeBase64(request->commitment->toLatin1()) : std::nullopt;
    if (!commitment || commitment->size() != pairingNonceSize)
        return std::unexpected(refusal("Update Tavrin on this device to pair it with this computer."));
    // A pairing request from a device not allowed yet goes on; only a stale
    // or replayed one stops here.
    if (const Admission fresh = checkFresh(envelope, now); fresh.verdict == Admission::Verdict::refused)
        return std::unexpected(LinkError(LinkError::Kind::refused, fresh.message));
    // Declined at 12:00:00, a device is refused at 12:09:59 and may ask again at 12:10:00.
    if (const auto declined = m_declined.constFind(envelope.from);
        declined != m_declined.constEnd() && msBetween(*declined, now) < declinePauseMs)
        return std::unexpected(refusal("This computer turned that device down. Try again in a few minutes."));
    m_begun.removeIf([&](const QDateTime& at) { return msBetween(at, now) >= pairWindowMs; });
    if (m_begun.size() >= pairsPerWindow)
        return std::unexpected(refusal("This computer has been asked to pair too often. Try again in a few minutes."));
    // Drawn before anything is recorded, so a failing generator neither uses up a place in the
    // window nor replaces a waiting challenge.
    const std::optional<QByteArray> nonce = secureNonce();
    if (!nonce)
        return std::unexpected(refusal("This computer couldn't make a pairing code. Try again."));
    m_begun.append(now);
    m_challenges.removeIf([&](const auto& entry) { return msBetween(entry.value().at, now) >= challengeLifeMs; });
    // Keyed by sender: a second offer from the same device replaces the first, whose nonce can
    // then no longer be completed.
    m_challenges.insert(envelope.from, Challenge{*request, *commitment, *nonce, now});
    return QString::fromLatin1(nonce->toBase64());
}

// Second step: checks the revealed nonce against the stored commitment, then asks the user.
// Refusals and devices already allowed are answered through done before this returns; otherwise
// done waits for the user's answer.
void RelayDevices::handlePairReveal(const Message& parts, const QDateTime& now, std::function<void(SealKeyResult)> done)
{
    const auto refuse = [&](LinkError error) { done(std::unexpected(std::move(error))); };
    if (tooLarge(parts))
        return refuse(refusal("That request to pair is too large."));
    const Envelope& envelope = parts.front();
    const auto found = m_challenges.constFind(envelope.from);
    if (found == m_challenges.constEnd() || msBetween(found->at, now) >= challengeLifeMs)
        return refuse(refusal("That pairing took too long. Try again."));
    // Copied because the entry is removed below, which would leave the iterator dangling.
    const Challenge challenge = *found;
    // Checked against the key of the offer, before the challenge is spent, so a message signed by
    // another key leaves the pending pairing in place.
    if (!signedBy(parts, challenge.request.key))
        return refuse(refusal("That request to pair wasn't signed by the key that began it."));
    const auto reveal = openPairing<PairReveal>(parts);
    if (!reveal)
        return refuse(reveal.error());
    if (const Admission fresh = checkFresh(envelope, now); fresh.verdict == Admission::Verdict::refused)
        return refuse(LinkError(LinkError::Kind::refused, fresh.message));
    // Each challenge gets one fresh, readable reveal. Whatever fails from here on, the device has
    // to begin again with a new offer.
    m_challenges.remove(envelope.from);

    const QByteArray macKey = m_agreement->publicKey().x963();
    const auto agreementKey =
        challenge.request.agreementKey ? decodeBase64(challenge.request.agreementKey->toLatin1()) : std::nullopt;
    const auto signingKey = decodeBase64(challenge.request.key.toLatin1());
    const auto nonce = decodeBase64(reveal->nonce.toLatin1());
    // The commitment was sent before the device saw this computer's nonce. Recomputing it over
    // both device keys, this computer's key and the revealed nonce shows that none of them was
    // changed afterwards.
    if (!agreementKey || !signingKey || !nonce || nonce->size() != pairingNonceSize
        || commitment(*signingKey, *agreementKey, macKey, *nonce) != challenge.commitment)
        return refuse(refusal("That device's pairing didn't add up. Try again."));

    const Device* known = deviceWithID(envelope.from);
    // With both keys unchanged the device gets its seal key without a question, and its stored
    // name and kind stay as they are. A change in either key goes to the user.
    if (known && known->key == challenge.request.key && known->agreementKey == challenge.request.agreementKey) {
        if (auto key = sealKey(envelope.from))
            return done(*key);
        return refuse(refusal("This computer couldn't seal for that device."));
    }
    if (m_asking)
        return refuse(refusal("This computer is already asking about another device."));

    const Device allowed{
        .id = envelope.from,
        .name = displayName(challenge.request.name),
        .kind = challenge.request.kind == QLatin1String("browser") ? QStringLiteral("browser") : QStringLiteral("phone"),
        .key = challenge.request.key,
        .added = now,
        .agreementKey = challenge.request.agreementKey,
    };
    // Set before m_confirm, so an answer given inside that call still clears it in finishReveal.
    m_asking = true;
    // The code covers both device keys, this computer's key and both nonces. Their order is part
    // of the protocol: the device must join them identically to show the same six digits.
    const ApprovalAsk ask{
        .name = allowed.name,
        .kind = allowed.kind,
        .code = pairingCode(pairingCodeLabel() + *signingKey + *agreementKey + macKey + *nonce + challenge.nonce),
        .note = approvalNote(allowed.id, allowed.name),
    };
    // If this object is gone when the user answers, nothing is stored and done isn't called.
    m_confirm(ask, [self = QPointer(this), allowed, done](bool allowedByUser) {
        if (self)
            self->finishReveal(allowed, allowedByUser ? Answer::allowed : Answer::refused, done);
    });
}

// Applies the user's answer and frees m_asking for the next device, whichever way it went.
void RelayDevices::finishReveal(const Device& allowed, Answer answer, const std::function<void(SealKeyResult)>& done)
{
    const QString& from = allowed.id;
    m_asking = false;
    if (answer == Answer::refused) {
        m_declined.insert(from, allowed.added);
        return done(std::unexpected(refusal("Not allowed on this computer.")));
    }
    QList<Device> devices = m_devices;
    // Removing the old entry before appending keeps one device per id, with its new keys.
    devices.removeIf([&](const Device& device) { return device.id == from; });
    devices.append(allowed);
    // Drops what is held under this id before sealKey is asked below, as the device may now have
    // another agreement key.
    m_keys.remove(from);
    setDevices(std::move(devices));
    saveDevices();
    if (auto key = sealKey(from))
        return done(*key);
    done(std::unexpected(refusal("This computer couldn't seal for that device.")));
}

// A known id takes precedence over a matching name. handlePairReveal returns early when both keys
// match, so a known device here arrives with changed keys.
std::optional<QString> RelayDevices::approvalNote(const QString& deviceID, const QString& name) const
{
    if (const Device* known = deviceWithID(deviceID))
        return QStringLiteral("Allowing it replaces the keys of “%1”, allowed here before. If that device didn't just "
                              "ask again, don't allow this.")
            .arg(known->name);
    for (const Device& device : m_devices) {
        if (device.name == name)
            return QStringLiteral("A device called “%1” is already allowed here. If you aren't adding a second one, "
                                  "don't allow this.")
                .arg(name);
    }
    return std::nullopt;
}

// Control characters go first, then outer spaces, then whatever exceeds 60 code points: "\n My
// phone\t" becomes "My phone". Counting code points rather than UTF-16 units keeps a surrogate
// pair from being split.
QString RelayDevices::displayName(const QString& offered)
{
    QString kept;
    for (const char32_t scalar : offered.toUcs4()) {
        if (QChar::category(scalar) != QChar::Other_Control)
            kept.append(QString::fromUcs4(&scalar, 1));
    }
    const QList<uint> scalars = kept.trimmed().toUcs4();
    const QString name = QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()),
                                           std::min<qsizetype>(scalars.size(), nameLength));
    return name.isEmpty() ? QStringLiteral("A device") : name;
}

} // namespace MacLink
