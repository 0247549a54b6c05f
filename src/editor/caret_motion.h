#pragma once

#include "editor/text_editing.h"
#include "text/hyphens.h"
#include "text/text_range.h"

#include <QPointF>
#include <Qt>

#include <optional>

class QKeyEvent;

// Moves the text view's caret and selection: by the arrow, Home, End and page
// keys, by characters, words and rows on the screen, and by clicking and
// dragging, a double-click selecting by words. Points are in content
// coordinates.
class CaretMotion {
public:
    // Whether a move keeps the selection's anchor (Shift held) or collapses
    // the selection to the new position.
    enum class Anchor { drops, stays };

    CaretMotion(TextEditing::Reads reads, TextEditing& edit) : m_reads(reads), m_edit(edit) {}

    static Anchor anchorFor(Qt::KeyboardModifiers modifiers);
    void moveTo(qsizetype position, Anchor anchor);
    // True when the key moved the caret; a page is `pageRows` rows.
    bool handleKey(const QKeyEvent& event, int pageRows);
    // Any other key forgets the column kept while moving up and down.
    void forgetColumn() { m_desiredX.reset(); }

    void press(QPointF point, Qt::KeyboardModifiers modifiers);
    void doubleClick(QPointF point);
    void drag(QPointF point);
    void release() { m_wordAnchor.reset(); }

private:
    enum class Side { left, right };

    qsizetype verticalStep(qsizetype position, int rows) const;
    qsizetype wordStep(qsizetype position, Side side) const;
    Hyphens hyphens() const;

    TextEditing::Reads m_reads;
    TextEditing& m_edit;
    // The column kept while moving up and down.
    std::optional<double> m_desiredX;
    // The identifier a double-click started on, for selecting by words.
    std::optional<TextRange> m_wordAnchor;
};
