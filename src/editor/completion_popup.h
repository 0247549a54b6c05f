#pragma once

#include "editor/diff_editor_style.h"
#include "lsp/completion_item.h"
#include "text/syntax_kind.h"

#include <QWidget>

#include <functional>
#include <optional>

class InfoPopup;

// The completion list under the word being typed: up to ten rows of items
// (kind icon, label, description at the right) and, beside them, a card with
// the selected item's detail and documentation. The text view keeps the
// keyboard: the editor's assistant fills the list, moves its selection and
// reads it; the mouse works on the list itself (a click accepts a row, the
// wheel scrolls the rows).
class CompletionPopup : public QWidget {
    Q_OBJECT

public:
    static constexpr int visibleRows = 10;

    explicit CompletionPopup(QWidget* parent = nullptr);
    ~CompletionPopup() override;

    void setStyle(const DiffEditorStyle& style);
    const std::optional<DiffEditorStyle>& style() const { return m_style; }

    // A row accepted by a click; the selection moved by a key.
    std::function<void(int row)> onAccept;
    std::function<void(int row)> onSelect;

    const QList<CompletionItem>& items() const { return m_items; }
    int selected() const { return m_selected; }
    int top() const { return m_top; }
    InfoPopup& detail() const { return *m_detail; }

    using QWidget::show;
    // New items with `row` selected and scrolled onto the last visible line
    // when it lies further down.
    void show(const QList<CompletionItem>& items, int row);
    // ±1 wraps around, larger steps stop at the ends.
    void move(int step);
    void replace(int row, const CompletionItem& item);
    void choose(int row);
    // Scrolls the rows by wheel steps, the selection staying where it is.
    void scrollRows(int steps);

    int rowHeight() const;
    // The rows' width: the widest of the first 200 labels with their
    // descriptions, between 240 and 480; 300 without a style.
    int listWidth() const;
    QSize fittingSize() const;

    // The icon-font glyph and colour of a protocol completion kind.
    struct Glyph {
        char16_t glyph;
        SyntaxKind colour;
    };
    static Glyph kindGlyph(std::optional<qint64> kind);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Rows;

    void measureWidth();
    void updateDetail();
    void relayout();
    QSize detailSize() const;

    std::optional<DiffEditorStyle> m_style;
    QList<CompletionItem> m_items;
    int m_selected = 0;
    int m_top = 0;
    int m_listWidth = 300;
    Rows* m_rows;
    InfoPopup* m_detail;
};
