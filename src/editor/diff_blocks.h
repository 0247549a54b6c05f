#pragma once

#include "editor/diff_editor_style.h"
#include "editor/hunk_frame.h"

#include <QHash>
#include <QList>

#include <optional>

class EditorBuffer;
class TextLines;
class TextRows;
struct UnifiedDiff;

// Where the text's blocks and the diff's removed blocks between them stand,
// from top to bottom of the text view's content. A block is a line of the
// text view, with the empty one after a final line feed; lines are the
// text's lines. A base line removed in a hunk takes as many rows as it
// breaks into at the view's width.
class DiffBlocks {
public:
    // The text's inset at every edge, where geometry falls back to when a
    // line does not exist.
    static constexpr double textInset = 8;

    struct Sources {
        const DiffEditorStyle& style;
        const EditorBuffer& buffer;
        const TextRows& rows;
        const TextLines& base;
        const UnifiedDiff& diff;
    };

    explicit DiffBlocks(Sources sources) : m_sources(sources) {}

    // The height of each removed base line at the rows' width, and where the
    // hunks' removed blocks stand; after a new diff, width or style.
    void measure();
    // The rows of the text moved: the frames are worked out again.
    void dropFrames() { m_frames.reset(); }

    double lineTop(qsizetype line) const;
    double lineBottom(qsizetype line) const;
    // A block's top is its first row's; its bottom is its last row's.
    double blockTop(qsizetype block) const;
    double blockBottom(qsizetype block) const;
    qsizetype blockAtY(double y) const;
    double contentHeight() const;
    const QList<HunkFrame>& hunkFrames() const;

private:
    Sources m_sources;
    // The height of each removed base line that wraps into more than one
    // row; a line not here takes one line height.
    QHash<qsizetype, double> m_removedHeights;
    // Hunk `newStart` and the height of the removed lines of the hunks up to
    // it, in order.
    QList<std::pair<qsizetype, double>> m_removedBefore;
    double m_removedTotal = 0;
    mutable std::optional<QList<HunkFrame>> m_frames;
};
