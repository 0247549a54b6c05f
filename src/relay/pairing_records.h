#pragma once

#include <QString>

#include <optional>

// The records of pairing a device, read and written with record_coding.h.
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

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("key"), key);
        coder(QStringLiteral("name"), name);
        coder(QStringLiteral("kind"), kind);
        coder(QStringLiteral("agreementKey"), agreementKey);
        coder(QStringLiteral("macKey"), macKey);
        coder(QStringLiteral("commitment"), commitment);
    }
    bool operator==(const PairRequest&) const = default;
};

// A nonce in base64: this computer's challenge, or the device's reveal.
struct PairNonce {
    QString nonce;

    template <typename Coder> void visit(Coder& coder) { coder(QStringLiteral("nonce"), nonce); }
    bool operator==(const PairNonce&) const = default;
};
using PairChallenge = PairNonce;
using PairReveal = PairNonce;

// This computer's key-agreement public key and the pairing scheme it speaks.
struct MacKeyReply {
    static constexpr qint64 scheme = 2;

    QString key;
    std::optional<qint64> pairing;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("key"), key);
        coder(QStringLiteral("pairing"), pairing);
    }
    bool operator==(const MacKeyReply&) const = default;
};

// The empty acknowledgement; any object reads as one.
struct Done {
    template <typename Coder> void visit(Coder&) {}
};

// A refusal's payload; the reason is empty when it stands, unsealed, in the
// envelope's own `error`.
struct Refusal {
    QString error;

    template <typename Coder> void visit(Coder& coder) { coder(QStringLiteral("error"), error); }
};

} // namespace MacLink
