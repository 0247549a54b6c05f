#pragma once

#include "editor/undoing.h"
#include "text/text_range.h"

#include <QList>
#include <QPoint>
#include <QString>

// What the text view tells the editor around it, and the little it asks of
// it: every change of its text and selection, typed text, scrolling and new
// sizes, the snippet stops to paint, and its context menu, which the editor
// fills with what it knows of the language's help.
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
    // Pops the text's context menu up at a point of the screen.
    virtual void contextMenuAt(QPoint global) = 0;

protected:
    ~TextViewHost() = default;
};
