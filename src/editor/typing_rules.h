#pragma once

#include <QString>

class CaretMotion;
class QKeyEvent;
class UnifiedTextView;

// The editor's typing rules and line commands: brackets and quotes typed in
// pairs, indents kept and grown on Return, Tab and Shift-Tab, deleting a
// pair at once, and the Ctrl line commands (move, duplicate, comment,
// delete). Ctrl stands where other platforms use Command.
class TypingRules {
public:
    TypingRules(UnifiedTextView& view, CaretMotion& motion) : m_view(view), m_motion(motion) {}

    // The line commands and Ctrl+Home and Ctrl+End; true when the key was
    // taken.
    bool handleCommandKey(const QKeyEvent& event);
    // Return, Tab, Backtab and the delete keys; true when the key was taken.
    bool handleKey(const QKeyEvent& event);
    // Text typed or committed by an input method at the selection.
    void type(const QString& typed);
    void toggleComment();
    bool canComment() const;

private:
    void newline();
    void tab();
    void backtab();
    void deleteBackward();
    void deleteForward();
    QString indentUnit() const;

    UnifiedTextView& m_view;
    CaretMotion& m_motion;
};
