#pragma once

#include "relay/envelope.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

#include <optional>

namespace MacLink {

// Collects the parts of incoming messages until one is whole. Incomplete
// messages are bounded in age and, all together, in size, so a sender that
// never finishes cannot hold memory for long or without end.
class Assembler {
public:
    static constexpr qint64 mostParts = 2'000;
    static constexpr qint64 mostHeld = 256LL * 1024 * 1024;
    static constexpr qint64 oldestSeconds = 120;

    // The whole message, ordered by `part`, when this envelope completes it.
    // A part outside its message's bounds is dropped; completion counts the
    // distinct parts against the `parts` of the envelope just added, and
    // whether the parts agree is left to the signature over their text.
    std::optional<Message> add(const Envelope& envelope, const QDateTime& now);

    qint64 size() const { return m_size; }
    bool holds(const QString& id) const { return m_pending.contains(id); }

private:
    struct Pending {
        QMap<qint64, Envelope> parts;
        QDateTime since;
        qint64 size = 0;
    };

    void drop(const QString& id);

    QHash<QString, Pending> m_pending;
    qint64 m_size = 0;
};

} // namespace MacLink
