#pragma once

#include "gate/diff_body_content.h"
#include "ui/scroll_mark.h"
#include "ui/theme.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>

// Where the diff body's rows stand at one width, text scale and code font.
// Code wraps within a fixed number of columns of the monospaced font, so a
// row's height follows from its lines' characters without laying any text
// out: a file of many lines, or a line of a megabyte, is measured in one pass
// over the rows and drawn only where it shows.
class DiffBodyGeometry {
public:
    struct Metrics {
        double width = 0;
        double scale = 1;
        // One line of the code font, and what the style adds between lines.
        double lineHeight = 0;
        double lineSpacing = 0;
        // The advance of one column of the code font.
        double advance = 0;
    };

    static constexpr double markerWidth = 14;
    static constexpr double numberWidth = 46;
    static constexpr double numberPadding = 8;
    static constexpr double signWidth = 18;
    static constexpr double codePadding = 12;
    static constexpr double bandPaddingX = 12;
    static constexpr double bandPaddingY = 4;
    static constexpr qsizetype tabWidth = 4;

    DiffBodyGeometry() = default;
    DiffBodyGeometry(const DiffBodyContent& content, DiffMode mode, Metrics metrics);

    const Metrics& metrics() const { return m_metrics; }
    DiffMode mode() const { return m_mode; }
    double height() const { return m_tops.isEmpty() ? 0 : m_tops.last(); }
    QRectF rowRect(qsizetype row) const;
    // The first row whose bottom lies below `y`; the row count when none does.
    qsizetype rowAt(double y) const;

    // A unified row's cells from the left, and a split half's from its own
    // left edge.
    double oldNumberLeft() const { return markerWidth; }
    double newNumberLeft() const { return markerWidth + numberBox(); }
    double signLeft() const { return markerWidth + 2 * numberBox(); }
    double codeLeft() const;
    double numberBox() const { return numberWidth * m_metrics.scale + numberPadding; }
    double halfWidth() const { return m_metrics.width / 2; }
    // The columns of code one line of a code cell holds, at least one.
    qsizetype columns() const { return m_columns; }
    // Where each wrapped line of a shown text begins in a code cell.
    QList<qsizetype> wrapStarts(QStringView shown) const { return wrapStarts(shown, m_columns); }
    // The height of that many wrapped lines.
    double linesHeight(qsizetype lines) const;
    double linePitch() const { return m_metrics.lineHeight + m_metrics.lineSpacing; }
    // The offset into a shown text nearest to a point, the point measured
    // from the code cell's top left.
    qsizetype shownOffsetAt(QPointF inCell, QStringView shown) const;

    // The coloured stretches of the scroller's track: one per run, from its
    // first row's top to its last row's bottom.
    QList<ScrollMark> marks(const DiffBodyContent& content, Theme theme) const;

    // A line's width in columns with its tabs expanded.
    static qsizetype shownColumns(QStringView text);
    // The line as it is shown, tabs expanded to the next multiple of
    // `tabWidth` columns. When it holds a tab, `offsets` receives for each
    // offset of `text` (and its end) the offset in the shown text; otherwise
    // it is left empty, the offsets being the same.
    static QString shownText(QStringView text, QList<qsizetype>* offsets);
    // Where each line of a shown text wrapped into `columns` begins: after
    // the last blank that lets a line fit, or at the limit for a longer word
    // (past a surrogate pair rather than through it).
    static QList<qsizetype> wrapStarts(QStringView shown, qsizetype columns);

private:
    Metrics m_metrics;
    DiffMode m_mode = DiffMode::unified;
    qsizetype m_columns = 1;
    // Each row's top, and the bottom of the last.
    QList<double> m_tops;
};
