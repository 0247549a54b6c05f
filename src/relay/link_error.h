#pragma once

#include <QString>

namespace MacLink {

// Why a message of the phone link was refused, with the sentence the phone or
// a log line shows. One type serves the link and its sealing, so every step
// from the raw broadcast to the decoded record fails the same way.
class LinkError {
public:
    enum class Kind {
        // A handler's refusal; the detail is the whole sentence.
        refused,
        garbled,
        noMac,
        timedOut,
        tooLarge,
        // The message is sealed but no key for its sender is held here.
        noKey,
        // A sealed box that does not open under the key and its context.
        unreadable,
        // Sealing failed here (no secure random bytes, or the cipher's own
        // failure): nothing goes out rather than something unsealed or
        // sealed under a reused nonce.
        unsealable,
        // The compressed payload is not a whole raw DEFLATE stream; the
        // detail is the decompressor's own complaint.
        corrupt,
        // A record that does not read; the detail names the key path.
        undecodable,
    };

    LinkError(Kind kind, QString detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    QString message() const;

    bool operator==(const LinkError&) const = default;

private:
    Kind m_kind;
    QString m_detail;
};

} // namespace MacLink
