#pragma once

#include "editor/row_layouts.h"

#include <QWidget>

#include <optional>

class DiffBlocks;
class EditorMarks;
class GutterHost;
class TextLines;
class UnifiedTextView;
struct DiffEditorStyle;
struct UnifiedDiff;

// The strip at the editor's left: each line's number in the base and in the
// current text, bands and signs for removed and added rows, a bar at the
// current hunk, issue lines in their colour with their messages as tooltips,
// and in an editable editor a button on each hunk's first row that takes the
// hunk back. It reads the editor's parts when it draws.
class LineGutter : public QWidget {
    Q_OBJECT

public:
    // The parts of the editor it reads, and the host that takes hunks back.
    struct Parts {
        const DiffEditorStyle& style;
        const TextLines& base;
        const UnifiedDiff& diff;
        const DiffBlocks& blocks;
        const EditorMarks& marks;
        const UnifiedTextView& text;
        // The hunk the editor is at, if any.
        const std::optional<int>& current;
        GutterHost& host;
    };

    LineGutter(QWidget* parent, Parts parts);

    // The width of one number column: as many "8"s as the longer text has
    // digits, at least three, plus 6.
    double columnWidth() const;
    // The hunk whose button holds a point, none in a read-only editor.
    std::optional<int> hunkAt(QPointF point) const;
    // The longest tooltip of a line's issues, in UTF-16 units.
    static constexpr qsizetype tooltipLimit = 4000;

    // The messages of the issues on the line at a height, one a line, each
    // and all of them cut short.
    std::optional<QString> issueTooltip(double y) const;
    std::optional<int> hovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double visibleOrigin() const;
    bool isEditable() const;

    Parts m_parts;
    std::optional<int> m_hovered;
    // The numbers and signs of the last paint, shaped once for the next:
    // a keystroke repaints every visible number.
    RowLayouts m_labels;
};
