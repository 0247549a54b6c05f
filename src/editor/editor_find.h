#pragma once

// The application's Find commands: each goes to the find bar of the editor
// the user works in, the one with the keys in the active window, else the
// editor that last had them while its window is still active. Interface
// thread only.
namespace EditorFind {

// The text finder's action numbers.
enum class Action { showFind = 1, nextMatch = 2, previousMatch = 3, setSearchString = 7, showReplace = 12 };

// Starts following which editor had the keys last; the menus call it once.
void watch();
// False when no editor could take the action.
bool perform(Action action);

} // namespace EditorFind
