#include "terminal/terminal_keys.h"

namespace {

bool keysNavigation(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool keysLetter(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

// The keys that make a control character with Ctrl.
bool keysControlCharacter(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_At:
    case Qt::Key_BracketLeft:
    case Qt::Key_Backslash:
    case Qt::Key_BracketRight:
    case Qt::Key_AsciiCircum:
    case Qt::Key_Underscore:
    case Qt::Key_Slash:
        return true;
    default:
        return keysLetter(key) || (key >= Qt::Key_2 && key <= Qt::Key_8);
    }
}

Qt::KeyboardModifiers keysUsed(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

namespace TerminalKeys {

bool keeps(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers = keysUsed(modifiers);
    // The desktop's.
    if (modifiers & Qt::MetaModifier)
        return false;
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // The view's own copy, paste and find (the app's Find with Shift, as
    // Ctrl+F is the shell's), and the control characters typed with Shift
    // (Ctrl+@, Ctrl+^, Ctrl+_); the other letters with Ctrl+Shift are the
    // app's.
    if (control && shift)
        return !alt && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_F ||
                        (keysControlCharacter(key) && !keysLetter(key)));
    if (control)
        return keysControlCharacter(key) || (!alt && keysNavigation(key));
    if (alt)
        return (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) || keysNavigation(key) ||
               key == Qt::Key_Backspace;
    return keysNavigation(key) || (key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_Escape ||
           key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Backspace || key == Qt::Key_Return ||
           key == Qt::Key_Enter;
}

bool passesOn(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers = keysUsed(modifiers);
    return (modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier) && !(modifiers & Qt::MetaModifier) &&
           keysControlCharacter(key) && !keeps(key, modifiers);
}

} // namespace TerminalKeys
