#include "relay/link_context.h"

#include <QCryptographicHash>

namespace MacLink {

namespace {

// Shared with the phone's program, which must use these exact bytes: the 14
// characters "tavrin-relay/1" and a line feed, in hexadecimal
//   74 61 76 72 69 6e 2d 72 65 6c 61 79 2f 31 0a
// opening both the sealed payloads' authenticated data and what a signature
// covers.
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
