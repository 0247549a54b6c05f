#pragma once

#include <functional>

class AppWide;

// What the stack screens ask of the bench around them. `refresh` asks for the
// account's stack to be read again; where nobody supplies it, it does nothing.
struct StackActions {
    std::function<void()> refresh = [] {};

    // The bench's own: a refresh moves the app-wide packages token on, and the
    // bench's background work reads the stack again when it moves.
    static StackActions of(AppWide& wide);
};
