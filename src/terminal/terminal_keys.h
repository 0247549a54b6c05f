#pragma once

#include <Qt>

// Which keys a focused terminal keeps from the app's shortcuts: every key a
// shell or a full-screen program reads (Ctrl and Alt with letters and the
// control symbols, Escape, Tab, the function keys, the arrows and the keys
// around them), and the view's own Ctrl+Shift+C, V and F (copy, paste and
// find). The app's keys that clash stay reachable with Shift added:
// Ctrl+Shift+J in a terminal is the app's Ctrl+J.
namespace TerminalKeys {

bool keeps(int key, Qt::KeyboardModifiers modifiers);
// Whether the key, with Shift added, stands for the app's key without it.
bool passesOn(int key, Qt::KeyboardModifiers modifiers);

} // namespace TerminalKeys
