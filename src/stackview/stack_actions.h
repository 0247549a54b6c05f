#pragma once

#include <QString>
#include <QUuid>

#include <functional>

class AppState;
class AppWide;

// What the stack screens ask of the bench around them. `refresh` asks for the
// account's stack to be read again; where nobody supplies it, it does nothing.
struct StackActions {
    std::function<void()> refresh = [] {};
    // Shows an account project on the projects tab, with a package expanded.
    std::function<void(const QString& project, const QUuid& package)> focus = [](const QString&, const QUuid&) {};

    // The bench's own: a refresh moves the app-wide packages token on, and the
    // bench's background work reads the stack again when it moves.
    static StackActions of(AppWide& wide);
    // The window's: the bench's refresh, and a focus that turns the window to
    // the projects tab on the project.
    static StackActions of(AppState& state);
};
