/*
 * Decodes base64 strictly: the length check refuses unpadded text such as "QQ", which Qt's decoder
 * alone would accept.
 */
#include "relay/strict_base64.h"

namespace MacLink {

std::optional<QByteArray> decodeBase64(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace MacLink
