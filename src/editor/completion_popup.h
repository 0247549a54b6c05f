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
    // Where the detail card stands beside the rows.
    enum class DetailSide { right, left, below };
    // The room around rows whose left edge stands at `x`: from `left` to
    // `right`, and `below` the height under the rows' top.
    struct Room {
        int x = 0;
        int left = 0;
        int right = 0;
        int below = 0;
    };
    // Places the card so the rows stay at the word: on their right where it
    // fits, else on their left where that fits, else below them, reaching
    // left as far as it must and cut short to the room there, where a few
    // of its lines fit; failing all, on the right.
    void arrangeDetail(const Room& room);
    DetailSide detailSide() const { return m_detailSide; }
    // Where the rows begin in the popup: after a card that reaches further
    // left.
    int listLeft() const;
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
    int rowsHeight() const;

    std::optional<DiffEditorStyle> m_style;
    QList<CompletionItem> m_items;
    int m_selected = 0;
    int m_top = 0;
    int m_listWidth = 300;
    DetailSide m_detailSide = DetailSide::right;
    // How far a card below the rows reaches left of them.
    int m_belowReach = 0;
    // The height a card below the rows is cut to, where it is.
    std::optional<int> m_detailHeight;
    Rows* m_rows;
    InfoPopup* m_detail;
};
