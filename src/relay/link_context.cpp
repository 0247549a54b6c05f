#include "relay/link_context.h"

#include <QCryptographicHash>

namespace MacLink {

namespace {

// Shared with the phone's program: 14 characters and a line feed.
constexpr QByteArrayView labelLine = "tavrin-relay/1\n";
static_assert(labelLine.size() == 15);

QByteArray headerLines(const QString& id, Op op, const QString& from, const QString& to)
{
    return labelLine.toByteArray() + id.toUtf8() + '\n' + enumName(op).toUtf8() + '\n' + from.toUtf8() + '\n'
        + to.toUtf8();
}

} // namespace

QByteArray sealContext(const QString& id, Op op, const QString& from, const QString& to)
{
    return headerLines(id, op, from, to);
}

QByteArray signatureBase(const QString& id, Op op, const QString& from, const QString& to, qint64 ts,
                         const QString& payload)
{
    const QByteArray digest = QCryptographicHash::hash(payload.toUtf8(), QCryptographicHash::Sha256).toHex();
    return headerLines(id, op, from, to) + '\n' + QByteArray::number(ts) + '\n' + digest;
}

} // namespace MacLink
