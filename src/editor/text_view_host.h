#pragma once

#include "editor/undoing.h"
#include "text/text_range.h"

#include <QList>
#include <QString>

class EditorAssistant;

// What the text view tells the editor around it, and the little it asks of
// it: every change of its text and selection, typed text, scrolling and new
// sizes, and for painting and its menu the snippet stops and language help.
class TextViewHost {
public:
    // Before every change of the text (an undo or redo as `undoing`), and
    // after it.
    virtual void textWillChange(TextRange range, qsizetype inserted, Undoing undoing) = 0;
    virtual void textDidChange() = 0;
    virtual void selectionDidChange() = 0;
    // Typed text after it went in.
    virtual void textTyped(const QString& typed) = 0;
    virtual void scrolled() = 0;
    virtual void laidOut() = 0;
    // The rows broke anew at another width.
    virtual void rowsMoved() = 0;
    // The snippet stops to draw as placeholders, in text order.
    virtual QList<TextRange> placeholders() const = 0;
    virtual EditorAssistant* assistant() const = 0;

protected:
    ~TextViewHost() = default;
};
