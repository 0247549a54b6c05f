#pragma once

#include <functional>

class QWidget;

// Runs `replace`, which makes the controls under `scope` again, and gives the
// keyboard back to the new control of the same object and accessible name,
// so a screen that redraws itself after a key press keeps the keyboard where
// it was.
void replaceKeepingFocus(QWidget& scope, const std::function<void()>& replace);
