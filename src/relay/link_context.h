#pragma once

#include "relay/op.h"

#include <QByteArray>
#include <QString>

namespace MacLink {

// What a sealed box is bound to: the label line, then id, op, from and to on
// lines of their own. A box moved to another envelope does not open.
QByteArray sealContext(const QString& id, Op op, const QString& from, const QString& to);

// What a signature covers: the same label line, then id, op, from, to and
// `ts` each on a line, and the lower-case hex SHA-256 of the payload text.
QByteArray signatureBase(const QString& id, Op op, const QString& from, const QString& to, qint64 ts,
                         const QString& payload);

} // namespace MacLink
