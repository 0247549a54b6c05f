#pragma once

#include "editor/text_editing.h"

#include <QString>

class CaretMotion;
class QKeyEvent;

// The editor's typing rules and line commands: brackets and quotes typed in
// pairs, indents kept and grown on Return, Tab and Shift-Tab, deleting a
// pair at once, and the Ctrl line commands (move, duplicate, comment,
// delete). Ctrl stands where other platforms use Command.
class TypingRules {
public:
    TypingRules(TextEditing::Reads reads, TextEditing& edit, CaretMotion& motion)
        : m_reads(reads), m_edit(edit), m_motion(motion)
    {}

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

    TextEditing::Reads m_reads;
    TextEditing& m_edit;
    CaretMotion& m_motion;
};
