#pragma once

#include "editor/editor_buffer.h"
#include "text/text_range.h"

#include <QPointF>
#include <QString>

class DiffBlocks;
class QWidget;

// What the editor's assistant asks of the text view it helps: the widget
// whose keys and focus it watches and the viewport whose pointer it follows,
// the text and whether it may be edited, where offsets stand, and the few
// edits it makes (an accepted item, a snippet stop selected and scrolled to).
class AssistedText {
public:
    // The widget that takes the text's keys and focus.
    virtual QWidget& textWidget() = 0;
    // The widget the text is drawn on; pointer positions are in it.
    virtual QWidget& textViewport() const = 0;

    virtual bool isEditable() const = 0;
    virtual const QString& text() const = 0;
    virtual const EditorBuffer& buffer() const = 0;
    virtual const DiffBlocks& blocks() const = 0;

    // The scroll position and where offsets stand, in content coordinates.
    virtual QPointF scrollOrigin() const = 0;
    virtual double xOfOffset(qsizetype offset) const = 0;
    virtual double topOfOffset(qsizetype offset) const = 0;
    virtual qsizetype offsetAt(QPointF point) const = 0;

    // Replaces `range` as one named undo step and selects `after`.
    virtual void applyEdit(TextRange range, const QString& replacement, EditorBuffer::Selection after,
                           const QString& name) = 0;
    virtual void select(EditorBuffer::Selection selection) = 0;
    virtual void ensureVisible(qsizetype offset) = 0;

protected:
    ~AssistedText() = default;
};
