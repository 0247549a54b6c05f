#pragma once

#include "text/text_range.h"

#include <QPointF>
#include <Qt>

#include <optional>

class QKeyEvent;
class UnifiedTextView;

// Moves the text view's caret and selection: by the arrow, Home, End and page
// keys, by characters, words and rows on the screen, and by clicking and
// dragging, a double-click selecting by words. Points are in content
// coordinates.
class CaretMotion {
public:
    // Whether a move keeps the selection's anchor (Shift held) or collapses
    // the selection to the new position.
    enum class Anchor { drops, stays };

    explicit CaretMotion(UnifiedTextView& view) : m_view(view) {}

    static Anchor anchorFor(Qt::KeyboardModifiers modifiers);
    void moveTo(qsizetype position, Anchor anchor);
    // True when the key moved the caret.
    bool handleKey(const QKeyEvent& event);
    // Any other key forgets the column kept while moving up and down.
    void forgetColumn() { m_desiredX.reset(); }

    void press(QPointF point, Qt::KeyboardModifiers modifiers);
    void doubleClick(QPointF point);
    void drag(QPointF point);
    void release() { m_wordAnchor.reset(); }

private:
    qsizetype verticalStep(qsizetype position, int rows) const;
    qsizetype wordStep(qsizetype position, bool left) const;

    UnifiedTextView& m_view;
    // The column kept while moving up and down.
    std::optional<double> m_desiredX;
    // The identifier a double-click started on, for selecting by words.
    std::optional<TextRange> m_wordAnchor;
};
