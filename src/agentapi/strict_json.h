#pragma once

#include <QByteArrayView>

// Whether bytes are one JSON text exactly as RFC 8259 reads it, in UTF-8: no
// control characters inside strings, no escape that names half of a surrogate
// pair alone, no malformed or overlong UTF-8, nothing after the value. Qt's
// parser lets some of these through and silently turns them into other text,
// so what agents send is checked here before anything reads it.
namespace StrictJSON {

bool isValid(QByteArrayView bytes);

} // namespace StrictJSON
