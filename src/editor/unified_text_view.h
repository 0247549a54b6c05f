#pragma once

#include "editor/assisted_text.h"
#include "editor/caret_motion.h"
#include "editor/editor_buffer.h"
#include "editor/text_editing.h"
#include "editor/text_geometry.h"
#include "editor/text_painter.h"
#include "editor/text_rows.h"
#include "editor/typing_rules.h"
#include "editor/undoing.h"
#include "text/hyphens.h"
#include "text/line_edits.h"
#include "text/syntax_language.h"

#include <QAbstractScrollArea>

#include <optional>

class DiffBlocks;
class TextViewHost;
struct DiffEditorStyle;

// The code editor's text view: a scrolling view of its own (the code scroll view) over an
// `EditorBuffer`, which lays out only the lines it shows so a large file opens
// and types as fast as a small one. It paints the removed lines of the diff
// between its own lines, takes keys, clicks and input methods, and applies
// the editor's typing rules and line commands.
class UnifiedTextView : public QAbstractScrollArea, public AssistedText, private TextEditing {
    Q_OBJECT

public:
    // What the view works on and with, each made and kept by the editor
    // around it: the text and its rows, which only the view changes, where
    // blocks stand among the diff's removed lines, what it paints, and whom
    // it tells of changes.
    struct Parts {
        EditorBuffer& buffer;
        TextRows& rows;
        const DiffEditorStyle& style;
        const std::optional<SyntaxLanguage>& language;
        const DiffBlocks& blocks;
        TextPainter::Layers painted;
        TextViewHost& host;
    };

    UnifiedTextView(QWidget* parent, Parts parts);
    ~UnifiedTextView() override;

    const EditorBuffer& buffer() const override { return m_parts.buffer; }
    // Where the view's blocks stand among the diff's removed lines.
    const DiffBlocks& blocks() const override { return m_parts.blocks; }
    // How the language treats a "-" inside a word; plain text splits.
    Hyphens hyphens() const { return m_parts.language ? m_parts.language->hyphens : Hyphens::split; }
    const QString& text() const override { return m_parts.buffer.text(); }
    bool isEditable() const override { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    // Where a loaded text's characters are kept until the first edit.
    enum class Storage {
        // In a copy of the view's own, made on the pool, so that the first
        // key typed copies nothing: for a text whose loader keeps another.
        own,
        // Shared with the loader, which keeps these very characters as its
        // base: a second copy holds the same text only once an edit made
        // the two differ, so it waits for that edit.
        shared,
    };

    // Replaces the whole text and forgets the undo history.
    void resetText(const QString& text, Storage storage);
    // Measures the widest line again, for a new font.
    void measureWidest();

    // Wrapping: rows break at the view's width and there is no horizontal
    // scroller; without it each block is one row as wide as it needs.
    void setWrapping(bool wraps);
    // Breaks every block into rows again, for a new width or font; a view
    // not on screen keeps one row per block until it is shown.
    void relayRows();
    qsizetype rowCount(qsizetype block) const { return m_parts.rows.rowCount(block); }
    // Replaces `range` as one named undo step and selects `after`; the one
    // road of every edit that is not typing.
    void applyEdit(TextRange range, const QString& replacement, EditorBuffer::Selection after,
                   const QString& name) override;
    void applyLineEdit(const LineEdits::Edit& edit, const QString& name) override;
    // Replaces `range` as typing, joining the typing step before it.
    void insertTyped(TextRange range, const QString& replacement, EditorBuffer::Selection after) override;
    void select(EditorBuffer::Selection selection) override;
    void undo();
    void redo();
    // The clipboard and selection commands, by keys or from the menu; a view
    // that cannot be edited only copies and selects.
    void cut();
    void copySelection() const;
    void paste();
    void selectAll();
    // Whether the file's language has comments to toggle in an editable text.
    bool canComment() const { return m_typing.canComment(); }
    // Comments the selected lines out, or back in when all are comments.
    void toggleComment() { m_typing.toggleComment(); }
    // The name of the step Undo would take back.
    QString undoName() const { return m_parts.buffer.undoName(); }

    // The scroll position in content coordinates.
    QPointF scrollOrigin() const override;
    void scrollTo(QPointF origin);
    // How far from the top something stands over the text (the find bar):
    // the text may then scroll down that far, so its first line shows below
    // it. 0 takes the room back.
    void setTopClearance(int clearance);
    // Scrolls a text whose top lies within the clearance of the top down to
    // show its first line below what stands over it.
    void keepClearOfTop();
    // The height of the text in sight; none for a view never shown, whatever
    // its default size.
    double visibleHeight() const;
    void ensureVisible(qsizetype offset) override;
    // Where offsets stand, in content coordinates; see `TextGeometry`.
    double xOfOffset(qsizetype offset) const override { return m_geometry.xOfOffset(offset); }
    double topOfOffset(qsizetype offset) const override { return m_geometry.topOfOffset(offset); }
    qsizetype offsetAt(QPointF point) const override { return m_geometry.offsetAt(point); }
    // The view itself takes the keys; its viewport is drawn on.
    QWidget& textWidget() override { return *this; }
    QWidget& textViewport() const override { return *viewport(); }
    // Content geometry changed (text, diff or style): new scroll ranges.
    void updateGeometryRanges();
    double textLeft() const { return TextGeometry::textLeft(); }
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
    // What the caret's moves and the typing rules read of the view.
    TextEditing::Reads reads() const;
    double wrapWidth() const;
    // Breaks every block anew when the view is shown or its width changed.
    void relayRowsForWidth();
    QPointF contentPoint(QPointF viewportPoint) const;
    // After every change of the text; an undo or redo may have touched
    // blocks all over it.
    void changed(Undoing undoing);
    void selectionChanged();

    Parts m_parts;
    bool m_editable = true;
    // The composition of an input method, shown at the caret, not yet text.
    QString m_preedit;
    TextGeometry m_geometry;
    TextPainter m_painter;
    CaretMotion m_motion;
    TypingRules m_typing;
    std::optional<TextRange> m_flash;
    int m_topClearance = 0;
};
