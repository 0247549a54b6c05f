#pragma once

#include "editor/editor_buffer.h"
#include "editor/row_breaker.h"
#include "editor/row_layouts.h"
#include "editor/undoing.h"
#include "editor/wrap_rows.h"
#include "text/line_edits.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTextLayout>

#include <memory>
#include <optional>

class DiffEditorView;

// The code editor's text view: a scrolling view of its own (the code scroll view) over an
// `EditorBuffer`, which lays out only the lines it shows so a large file opens
// and types as fast as a small one. It paints the removed lines of its
// owner's diff between its own lines, takes keys, clicks and input methods,
// and applies the editor's typing rules and line commands. Ctrl stands where
// other platforms use Command.
class UnifiedTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit UnifiedTextView(DiffEditorView* owner);
    ~UnifiedTextView() override;

    const EditorBuffer& buffer() const { return m_buffer; }
    const QString& text() const { return m_buffer.text(); }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    // Replaces the whole text and forgets the undo history.
    void resetText(const QString& text);
    // Measures the widest line again, for a new font.
    void measureWidest();

    // Wrapping: rows break at the view's width and there is no horizontal
    // scroller; without it each block is one row as wide as it needs.
    void setWrapping(bool wraps);
    // Breaks every block into rows again, for a new width or font; a view
    // not on screen keeps one row per block until it is shown.
    void relayRows();
    qsizetype rowCount(qsizetype block) const { return 1 + m_rows.extra(block); }
    // The rows beyond their first of all blocks before `block`, and of all.
    qsizetype extraRowsBefore(qsizetype block) const { return m_rows.before(block); }
    qsizetype extraRows() const { return m_rows.total(); }
    // Where another line of text, such as a removed base line, breaks at the
    // same width.
    QList<qsizetype> rowBreaks(QStringView line) const;
    // Replaces `range` as one named undo step and selects `after`; the one
    // road of every edit that is not typing.
    void applyEdit(TextRange range, const QString& replacement, EditorBuffer::Selection after, const QString& name);
    void applyLineEdit(const LineEdits::Edit& edit, const QString& name);
    void select(EditorBuffer::Selection selection);
    void undo();
    void redo();
    // The clipboard and selection commands, by keys or from the menu; a view
    // that cannot be edited only copies and selects.
    void cut();
    void copySelection() const;
    void paste();
    void selectAll();
    // Whether the file's language has comments to toggle in an editable text.
    bool canComment() const;
    // Comments the selected lines out, or back in when all are comments.
    void toggleComment();
    // The name of the step Undo would take back.
    QString undoName() const { return m_buffer.undoName(); }

    // The scroll position in content coordinates.
    QPointF scrollOrigin() const;
    void scrollTo(QPointF origin);
    void ensureVisible(qsizetype offset);
    // The x of an offset within its row, in content coordinates.
    double xOfOffset(qsizetype offset) const;
    // The top of the row that shows an offset; an offset where a row breaks
    // stands at the start of the later row.
    double topOfOffset(qsizetype offset) const;
    // The offset at a point in content coordinates.
    qsizetype offsetAt(QPointF point) const;
    // Content geometry changed (text, diff or style): new scroll ranges.
    void updateGeometryRanges();
    double textLeft() const;
    void flash(TextRange range);
    void setKnobColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // One row of a block: its stretch of the text, where its layout starts.
    struct Row {
        qsizetype from = 0;
        qsizetype to = 0;
        bool last = true;
    };

    // The whole block on one line, for stepping over characters.
    std::shared_ptr<const QTextLayout> blockLayout(qsizetype block) const;
    // The row of a block, `from` and `to` counted in the text, with the
    // block's `formats` for painting; the formats only colour, so geometry
    // lays rows out without them.
    std::shared_ptr<const QTextLayout> rowLayout(qsizetype block, Row row,
                                                 const QList<QTextLayout::FormatRange>& formats) const;
    QList<QTextLayout::FormatRange> blockFormats(qsizetype block) const;
    // Where the rows of a block start, within the block; just 0 for a block
    // of one row.
    QList<qsizetype> rowStarts(qsizetype block) const;
    // The row of a block that shows an offset, counted from 0.
    qsizetype rowIndex(const QList<qsizetype>& starts, qsizetype inBlock) const;
    Row row(qsizetype block, const QList<qsizetype>& starts, qsizetype index) const;
    qsizetype offsetInRow(qsizetype block, qsizetype index, double x) const;
    double wrapWidth() const;
    // Breaks every block anew when the view is shown or its width changed.
    void relayRowsForWidth();
    // Breaks the rows of the blocks the last change touched again.
    void relayChangedRows();
    qsizetype extraRowsOf(qsizetype block) const;
    void paintRemovedBlocks(QPainter& painter, const QRectF& dirty) const;
    // Base line `baseLine`, in its rows from `top` when the view wraps.
    void paintRemovedLine(QPainter& painter, qsizetype baseLine, double top, const QRectF& dirty) const;
    void paintBlocks(QPainter& painter, const QRectF& dirty) const;
    void paintConflicts(QPainter& painter, const QRectF& dirty) const;
    // The x extent, in content coordinates, of the part of `range` within a
    // row; none when the range has nothing there.
    std::optional<std::pair<double, double>> spanInRow(const QTextLayout& layout, Row row, TextRange range) const;
    void paintMarks(QPainter& painter, const QTextLayout& layout, Row row, double top) const;
    void paintUnderlines(QPainter& painter, const QTextLayout& layout, Row row, double top) const;
    QPointF contentPoint(QPointF viewportPoint) const;
    bool handleCommandKey(QKeyEvent* event);
    bool handleMovementKey(QKeyEvent* event);
    // Whether a move keeps the selection's anchor (Shift held) or collapses
    // the selection to the new position.
    enum class Anchor { drops, stays };
    static Anchor anchorFor(Qt::KeyboardModifiers modifiers);
    void moveTo(qsizetype position, Anchor anchor);
    qsizetype verticalStep(qsizetype position, int rows) const;
    void typeText(const QString& typed);
    void insertTyped(TextRange range, const QString& replacement, EditorBuffer::Selection after);
    void newline();
    void tab();
    void backtab();
    void deleteBackward();
    void deleteForward();
    QString indentUnit() const;
    // After every change of the text; an undo or redo may have touched
    // blocks all over it.
    void changed(Undoing undoing);
    void selectionChanged();

    DiffEditorView* m_owner;
    EditorBuffer m_buffer;
    bool m_editable = true;
    // The composition of an input method, shown at the caret, not yet text.
    QString m_preedit;
    // Geometry and painting ask for rows laid out; a const question may
    // keep one.
    mutable RowLayouts m_rowLayouts;
    // The column kept while moving up and down.
    std::optional<double> m_desiredX;
    // The identifier a double-click started on, for selecting by words.
    std::optional<TextRange> m_wordAnchor;
    double m_widestBlock = 0;
    bool m_wraps = false;
    // Present while wrapping, made for the width the rows were broken at.
    std::optional<RowBreaker> m_breaker;
    WrapRows m_rows;
    std::optional<TextRange> m_flash;
};
