#pragma once

// For a child between fork and exec: a child inherits the signals its parent
// ignores and the signals it blocks, so an app started with SIGINT ignored
// (from a script, in the background) would hand programs a Ctrl+C that does
// nothing. Only async-signal-safe calls.
namespace ChildSignals {

// Every signal back at its default action, and none blocked.
void reset();

} // namespace ChildSignals
