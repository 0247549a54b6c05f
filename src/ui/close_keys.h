#pragma once

class QWidget;

// The keys that close a secondary window (the time log, the key guide, the bug
// report): Ctrl+W as any window, and Escape as a panel. A modal inside the
// window takes Escape first, for itself.
namespace CloseKeys {

void install(QWidget& window);

} // namespace CloseKeys
