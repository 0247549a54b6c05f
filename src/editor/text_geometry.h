#pragma once

#include "editor/row_layouts.h"
#include "editor/text_rows.h"

#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>

class DiffBlocks;
class EditorBuffer;
struct DiffEditorStyle;

// Where the text view's offsets stand on screen and which offset stands at a
// point, in content coordinates, and the layouts of its rows. An input
// method's composition shows in the row of the caret.
class TextGeometry {
public:
    // The room between the inset and the first character of a line.
    static constexpr double padding = 5;

    struct Sources {
        const EditorBuffer& buffer;
        const TextRows& rows;
        const DiffEditorStyle& style;
        const DiffBlocks& blocks;
        // The composition of an input method, shown at the caret.
        const QString& preedit;
    };

    explicit TextGeometry(Sources sources) : m_sources(sources) {}

    static double textLeft();
    // The x of an offset within its row.
    double xOfOffset(qsizetype offset) const;
    // The top of the row that shows an offset; an offset where a row breaks
    // stands at the start of the later row.
    double topOfOffset(qsizetype offset) const;
    qsizetype offsetAt(QPointF point) const;
    // The offset nearest `x` in row `index` of a block.
    qsizetype offsetInRow(qsizetype block, qsizetype index, double x) const;

    // The whole block on one line, for stepping over characters.
    std::shared_ptr<const QTextLayout> blockLayout(qsizetype block) const;
    // The row of a block, `from` and `to` counted in the text, with the
    // block's `formats` for painting; the formats only colour, so geometry
    // lays rows out without them.
    std::shared_ptr<const QTextLayout> rowLayout(qsizetype block, TextRows::Row row,
                                                 const QList<QTextLayout::FormatRange>& formats) const;
    // The stretch `from` to `to` of another line, such as a removed base
    // line, laid out as the text's rows are.
    std::shared_ptr<const QTextLayout> lineLayout(QStringView text, qsizetype from, qsizetype to,
                                                  const QList<QTextLayout::FormatRange>& formats) const;
    // The units `from` to `to` of a row's text that show between `left` and
    // `right`, in content coordinates, and how far right of the row's start
    // they begin: the whole row, but for a long row whose places are counted
    // only what lies in sight and a little around it.
    struct Shown {
        qsizetype from = 0;
        qsizetype to = 0;
        double shift = 0;
    };
    Shown shownPart(QStringView row, double left, double right) const;
    // Whether an input method's composition shows in a row of a block.
    bool composesIn(const TextRows::Row& row) const;
    // A paint ended: layouts no longer asked for are let go.
    void paintEnded() const { m_rowLayouts.paintEnded(); }

private:
    // The width of every unit of a long row of printable ASCII in a
    // fixed-pitch face, whose places are counted rather than laid out: a
    // minified line would otherwise be shaped whole at each key. None for
    // any other row.
    std::optional<double> cellWidth(QStringView row) const;
    std::optional<double> cellWidth(qsizetype block, const TextRows::Row& row) const;

    Sources m_sources;
    // Geometry and painting ask for rows laid out; a const question may
    // keep one.
    mutable RowLayouts m_rowLayouts;
};
