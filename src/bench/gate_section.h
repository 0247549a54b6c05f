#pragma once

#include <functional>

class AppState;
class ModelContext;
class QWidget;
struct SectionChoice;

// The review gate of a window's section area for the change its state names:
// the gate's loader and screen wired to the window (its status line, the
// merged-branch record, the way into Code and back) and to the app's forges
// and deploy watch, and to the settings where a forge is signed in to.
// Without the app's forges it says they cannot be reached.
QWidget* makeGateSection(AppState& state, ModelContext& context, const SectionChoice& choice,
                         std::function<void()> openConnections);
