#pragma once

#include "gate/diff_body_content.h"
#include "gate/diff_body_geometry.h"
#include "text/syntax.h"
#include "ui/kit_widget.h"
#include "ui/scroll_mark.h"

#include <QList>
#include <QSet>

#include <functional>
#include <optional>

class QPainter;

// The scrolled content of the diff body: the hunks' bands and rows of one
// file, painted from its content and geometry. Only the rows inside the
// exposed area are painted, and of a wrapped line only its visible part, so
// its cost follows the view's size, not the file's. It tracks the line under
// the pointer for the note markers and reports the scroller's marks whenever
// the rows move.
class DiffBodyCanvas : public KitWidget {
    Q_OBJECT
public:
    // The side of a split row: the old line on the left, the new on the
    // right; a unified row has only its left.
    enum class Side { left, right };
    // A stretch of one line's code chosen with the pointer, in offsets of the
    // line's text.
    struct Selection {
        qsizetype row = 0;
        Side side = Side::left;
        qsizetype anchor = 0;
        qsizetype caret = 0;
        friend bool operator==(const Selection&, const Selection&) = default;
    };

    explicit DiffBodyCanvas(QWidget* parent = nullptr);

    void setContent(DiffBodyContent content, DiffMode mode);
    // Tokens by line id; an empty list shows every line in its kind's colour.
    void setTokens(QList<QList<Syntax::Token>> tokens);
    void setNotes(QSet<qint64> notedLines, std::function<void(qint64)> onNote);

    const DiffBodyContent& content() const { return m_content; }
    DiffMode mode() const { return m_mode; }
    bool isColoured() const { return !m_tokens.isEmpty(); }
    const QList<QList<Syntax::Token>>& tokens() const { return m_tokens; }
    std::optional<qint64> hoveredLine() const { return m_hovered; }
    // The rows at the current width and look.
    const DiffBodyGeometry& geometry() const;
    QList<ScrollMark> marks() const { return geometry().marks(m_content, look().theme); }
    // The line number a unified row's note marker passes: its new number,
    // else its old one; none for other rows.
    std::optional<qint64> noteLineOf(qsizetype row) const;
    // Whether the note marker of a row shows: a note action is set and the
    // row's line is noted or under the pointer.
    bool showsMarker(qsizetype row) const;
    const std::optional<Selection>& selection() const { return m_selection; }
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The rows moved: a new file, layout, width or look.
    void marksChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DiffBodyGeometry::Metrics metricsFor(double width) const;
    void relayout();
    // The row whose note marker is at a point, else -1.
    qsizetype markerRowAt(QPointF point) const;
    void setHovered(std::optional<qint64> id);
    // The line a side of a row shows, and where its code cell begins.
    const DiffLine* lineOf(qsizetype row, Side side) const;
    QPointF codeOrigin(qsizetype row, Side side) const;
    // The offset into a row side's line nearest to a point.
    qsizetype offsetAt(qsizetype row, Side side, QPointF point) const;
    void copySelection() const;
    void paintBand(QPainter& painter, const QRectF& rect, const QString& text) const;
    void paintUnified(QPainter& painter, qsizetype row, const QRectF& exposed) const;
    void paintSplit(QPainter& painter, qsizetype row, const QRectF& exposed) const;
    void paintNumber(QPainter& painter, double left, double top, std::optional<qint64> number) const;
    void paintMarker(QPainter& painter, qsizetype row, double top) const;
    // A line's code, wrapped into a cell, only its lines inside `exposed`.
    // `chosen` is the selected stretch of the line's text, empty for none.
    void paintCode(QPainter& painter, const DiffLine& line, QPointF topLeft, const QRectF& exposed,
                   std::pair<qsizetype, qsizetype> chosen) const;
    std::pair<qsizetype, qsizetype> chosenIn(qsizetype row, Side side) const;
    QColor kindColour(DiffLine::Kind kind) const;
    QColor rowBackground(DiffLine::Kind kind) const;

    DiffBodyContent m_content;
    DiffMode m_mode = DiffMode::unified;
    QList<QList<Syntax::Token>> m_tokens;
    QSet<qint64> m_noted;
    std::function<void(qint64)> m_onNote;
    std::optional<qint64> m_hovered;
    std::optional<Selection> m_selection;
    mutable std::optional<DiffBodyGeometry> m_geometry;
};
