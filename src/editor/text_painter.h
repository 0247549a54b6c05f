#pragma once

#include "editor/text_rows.h"
#include "text/text_range.h"

#include <QList>
#include <QRectF>
#include <QTextLayout>

#include <functional>
#include <optional>
#include <utility>

class DiffBlocks;
class EditorBuffer;
class EditorMarks;
class QPainter;
class SyntaxColours;
class TextGeometry;
class TextLines;
struct ConflictRegion;
struct DiffEditorStyle;
struct UnifiedDiff;

// Paints the text view's content: the diff's removed blocks between the
// text's lines, the bands of merge conflicts, and the text's rows with their
// colours, marks, underlines and the caret.
class TextPainter {
public:
    // What is painted besides the text: its colours, the base's removed
    // lines, the marks and the conflicts' bands.
    struct Layers {
        const SyntaxColours& colours;
        const TextLines& base;
        const UnifiedDiff& diff;
        const EditorMarks& marks;
        const QList<ConflictRegion>& conflicts;
    };

    struct Sources {
        const EditorBuffer& buffer;
        const TextRows& rows;
        const DiffEditorStyle& style;
        const TextGeometry& geometry;
        const DiffBlocks& blocks;
        Layers layers;
        // The snippet stops to draw as placeholders, in text order.
        std::function<QList<TextRange>()> placeholders;
    };

    // What of the view's own state a paint shows.
    struct Shown {
        // The stretch a reveal lit, until the text or selection changes.
        std::optional<TextRange> flash;
        bool caret = false;
        // The length of an input method's composition at the caret.
        qsizetype preedit = 0;
    };

    explicit TextPainter(Sources sources) : m_sources(std::move(sources)) {}

    // Paints the `dirty` stretch, in content coordinates, onto a painter
    // translated to them.
    void paint(QPainter& painter, const QRectF& dirty, const Shown& shown) const;

private:
    void paintRemovedBlocks(QPainter& painter, const QRectF& dirty) const;
    // Base line `baseLine`, in its rows from `top` when the view wraps.
    void paintRemovedLine(QPainter& painter, qsizetype baseLine, double top, const QRectF& dirty) const;
    void paintConflicts(QPainter& painter, const QRectF& dirty) const;
    void paintBlocks(QPainter& painter, const QRectF& dirty, const Shown& shown) const;
    // The formats of a block's units, of those that reach into `within`.
    QList<QTextLayout::FormatRange> blockFormats(qsizetype block, TextRange within) const;
    // The x extent of the part of `range` within a row; none when the range
    // has nothing there.
    std::optional<std::pair<double, double>> spanInRow(const QTextLayout& layout, TextRows::Row row,
                                                       TextRange range) const;
    // The characters of a row that the `dirty` stretch's width shows, with
    // one more on each side: a long line of text that runs left to right
    // can hold thousands of marks out of sight. The whole row otherwise.
    static TextRange shownOf(const QTextLayout& layout, TextRows::Row row, const QRectF& dirty);
    // The marks and underlines of the row that reach into `shown`.
    void paintMarks(QPainter& painter, const QTextLayout& layout, TextRows::Row row, TextRange shown, double top,
                    const std::optional<TextRange>& flash) const;
    void paintUnderlines(QPainter& painter, const QTextLayout& layout, TextRows::Row row, TextRange shown,
                         double top) const;

    Sources m_sources;
};
