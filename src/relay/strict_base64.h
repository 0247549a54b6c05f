#pragma once

#include <QByteArray>

#include <optional>

namespace MacLink {

// Standard base64 with "=" padding and nothing else: no line breaks, no
// spaces, no missing padding. The link's texts are all of this form, and a
// looser reading would let two texts stand for the same bytes.
std::optional<QByteArray> decodeBase64(QByteArrayView text);

} // namespace MacLink
