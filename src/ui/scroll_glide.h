#pragma once

#include "ui/look.h"

#include <chrono>

class QScrollBar;

// Moves a scroll bar to a value: gliding there, easing out, in full motion;
// at once where the desktop asks for less. A glide still under way on the bar
// gives way to the new one.
namespace ScrollGlide {

void to(QScrollBar& bar, int value, std::chrono::milliseconds duration, Motion motion);

} // namespace ScrollGlide
