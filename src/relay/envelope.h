#pragma once

#include "relay/op.h"

#include <QList>
#include <QString>

#include <optional>

namespace MacLink {

// One broadcast of the phone link: who sends what to whom, and this part's
// slice of the payload text. A long payload travels as several envelopes
// with one id. Read and written with record_coding.h.
struct Envelope {
    QString id;
    QString to;
    QString from;
    Op op = Op::checkouts;
    qint64 part = 0;
    qint64 parts = 1;
    QString data;
    std::optional<QString> error;
    std::optional<qint64> ts;
    std::optional<QString> sig;
    std::optional<bool> unpaired;
    std::optional<bool> sealed;

    bool isSealed() const { return sealed.value_or(false); }

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("id"), id);
        coder(QStringLiteral("to"), to);
        coder(QStringLiteral("from"), from);
        coder(QStringLiteral("op"), op);
        coder(QStringLiteral("part"), part);
        coder(QStringLiteral("parts"), parts);
        coder(QStringLiteral("data"), data);
        coder(QStringLiteral("error"), error);
        coder(QStringLiteral("ts"), ts);
        coder(QStringLiteral("sig"), sig);
        coder(QStringLiteral("unpaired"), unpaired);
        coder(QStringLiteral("sealed"), sealed);
    }

    bool operator==(const Envelope&) const = default;
};

using Message = QList<Envelope>;

// Orders by `part`, keeping the given order between equal indices.
void sortParts(Message& parts);
// The payload text: every part's `data` joined in part order.
QString joinedData(Message parts);

} // namespace MacLink
