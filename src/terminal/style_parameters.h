#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A change of colours and attributes (CSI … m) made fit for the engine, which
// holds sixteen parameters and reads a colour's parts written with colons
// (ITU T.416's 38:2:<colour space>:r:g:b) one place off. The colours are
// written with semicolons instead (38;2;r;g;b, 38;5;n), and the list is cut
// into as many sequences as it takes, between one attribute and the next.
// Underline colours (58), which the engine would read as other attributes,
// are left out.
namespace StyleParameters {

// `parameters`, the bytes between "ESC [" and "m", as the bytes for the
// engine after that "ESC [": one or more lists of at most `most` parameters,
// each ended by "m", the next begun with "ESC [". Only the attributes that
// lie whole within the first `kept` parameters are kept: a colour cut there
// would be one nobody wrote.
QByteArray forEngine(QByteArrayView parameters, int most, int kept);

} // namespace StyleParameters
