#pragma once

#include "terminal/key_requests.h"

#include <QByteArray>
#include <Qt>

#include <optional>

// The bytes xterm sends for the keys whose meaning a shell and most
// full-screen programs read from plain characters: Control with a character
// (Ctrl+J a line feed, Ctrl+[ an escape, Ctrl+2 … 8 NUL … DEL, Ctrl+1 a "1"),
// Enter, Tab, Backspace and Escape whatever the modifiers, and the keypad's
// Enter, operators and centre key. Alt puts an escape before them but the
// back tab, which xterm sends the same with Alt held. A program
// that asked for keys reported as CSI … u gets none of these but the
// keypad's; nor does any other key: those are the engine's to encode.
namespace KeyBytes {

std::optional<QByteArray> of(int qtKey, Qt::KeyboardModifiers modifiers, const KeyRequests& requests);

} // namespace KeyBytes
