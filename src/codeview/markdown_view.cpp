/*
 * Turns markdown text into a column of widgets: setText parses it into blocks, rebuild makes a
 * fresh column, and blockWidget picks a widget for each block, going back through addBlocks for
 * what a quote holds. Fonts and colours are fixed into the widgets as they are made, so a changed
 * look rebuilds the column from the stored blocks without parsing again. Texts other than code and
 * list markers pass through inlineLabel, which sends link clicks to follow.
 */
#include "codeview/markdown_view.h"

#include "codeview/markdown_panel.h"
#include "codeview/markdown_quote.h"
#include "ui/hairline.h"
#include "ui/inline_html.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using ChatMarkdown::Block;

namespace {

constexpr int columnSpacing = 12;
constexpr int sidePadding = 32;
constexpr int endPadding = 24;
// Indexed by heading level minus 1, so it needs an entry for each level from 1 to 6.
constexpr double headingSizes[] = {26, 21, 18, 16, 15, 14};
const GSFont prose = GSFont::prose;
const GSFont codeFont = GSFontStyles::monoStyle(12.5, GSFont::TextStyle::caption);
const GSFont tableHead = GSFontStyles::semiStyle(13, GSFont::TextStyle::body);
constexpr int listSpacing = 5;
constexpr int markerSpacing = 8;
constexpr int markerWidth = 12;
constexpr double depthIndent = 18;
constexpr int listIndent = 6;
constexpr int panelPadding = 12;
constexpr int tableColumnSpacing = 18;
constexpr int tableRowSpacing = 7;
constexpr double tableGroundOpacity = 0.6;

// Newlines become spaces so that the label's width alone decides where lines break: "a" and "b" on
// two lines are shown as "a b" when there is room.
QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

void colour(QLabel& label, const QColor& ink, const Palette& palette)
{
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText, ink);
    colours.setColor(QPalette::Text, ink);
    QColor selection = palette.accent;
    selection.setAlphaF(0.35f);
    colours.setColor(QPalette::Highlight, selection);
    // Selected text keeps its own ink, which stays readable because the accent behind it is
    // translucent.
    colours.setColor(QPalette::HighlightedText, ink);
    label.setPalette(colours);
}

Qt::Alignment alignment(ChatMarkdown::Table::Alignment alignment)
{
    switch (alignment) {
    case ChatMarkdown::Table::Alignment::leading:
        return Qt::AlignLeft;
    case ChatMarkdown::Table::Alignment::center:
        return Qt::AlignHCenter;
    case ChatMarkdown::Table::Alignment::trailing:
        return Qt::AlignRight;
    }
    // Reached only by a value outside the three enumerators.
    return Qt::AlignLeft;
}

// The scroll's content: the panel ground, and the column at the top left
// within its padding.
class MarkdownPage : public KitWidget {
public:
    explicit MarkdownPage(QWidget* parent = nullptr) : KitWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), look().palette.panel); }
};

} // namespace

MarkdownView::MarkdownView(QWidget* parent)
    : KitWidget(parent), m_scroll(new QuietScroll(this)), m_content(new MarkdownPage)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setThumbWidth(2.4);
    auto* padding = new QVBoxLayout(m_content);
    padding->setContentsMargins(sidePadding, endPadding, sidePadding, endPadding);
    padding->setSpacing(0);
    // The stretch takes the height left under a short text. Rebuild inserts the column at index 0,
    // before the stretch, and that keeps the blocks at the top.
    padding->addStretch(1);
    m_scroll->setContent(m_content);
    // Makes an empty column right away, so that column() has a widget to return before the first
    // setText.
    rebuild();
}

void MarkdownView::setText(const QString& text)
{
    // An unchanged text keeps the column, and with it any selection the reader has made.
    if (text == m_text && m_column)
        return;
    m_text = text;
    m_blocks = ChatMarkdown::parse(text);
    rebuild();
}

void MarkdownView::setOpener(AddressOpener opener)
{
    m_opener = std::move(opener);
}

bool MarkdownView::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    // The blocks take their faces and colours from the look when they are
    // made, so a new look makes them again.
    if (event->type() == LookScope::changeEventType() && m_builtLook != look())
        rebuild();
    return handled;
}

void MarkdownView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.panel);
}

void MarkdownView::rebuild()
{
    const Look current = look();
    // Recorded before the blocks are made, so that event can tell a real change of look from a
    // notice that leaves it equal.
    m_builtLook = current;
    auto* padding = static_cast<QVBoxLayout*>(m_content->layout());
    if (m_column) {
        padding->removeWidget(m_column);
        m_column->hide();
        // Hidden now but deleted from the event loop, since a rebuild may be reached while a
        // widget of the old column is still handling an event, such as a click on a link.
        m_column->deleteLater();
    }
    m_column = new QWidget(m_content);
    // The limit grows with the letters, so a line holds about as many of them at any scale: 760 at
    // scale 1, 1140 at 1.5.
    m_column->setMaximumWidth(int(readingWidth * current.textScale));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    addBlocks(*column, m_blocks, m_column);
    padding->insertWidget(0, m_column);
    LookScope::refresh(m_column);
}

void MarkdownView::addBlocks(QBoxLayout& into, const std::vector<Block>& blocks, QWidget* parent)
{
    for (const Block& block : blocks)
        into.addWidget(blockWidget(block, parent));
}

QWidget* MarkdownView::blockWidget(const Block& block, QWidget* parent)
{
    const Look current = look();
    const Palette& palette = current.palette;
    switch (block.kind) {
    case Block::Kind::heading: {
        // The clamp keeps the index inside the table: level 0 takes 26 and level 9 takes 14.
        const double size = headingSizes[std::clamp(block.level, 1, 6) - 1];
        QLabel* label =
            inlineLabel(block.text, GSFontStyles::semiStyle(size, GSFont::TextStyle::title), palette.ink, parent);
        // This comes on top of the spacing between blocks: in the main column a level 2 heading
        // has 12 + 8 = 20 pixels above it, a level 3 heading 12 + 4 = 16.
        label->setContentsMargins(0, block.level <= 2 ? 8 : 4, 0, 0);
        return label;
    }
    case Block::Kind::paragraph:
        return inlineLabel(oneLine(block.text), prose, palette.ink2, parent);
    case Block::Kind::list:
        return listWidget(block.items, parent);
    case Block::Kind::code: {
        // Needs no parent here, as the panel's scroll area takes ownership of it. Plain text shows
        // markup in the code literally, and without word wrap a long line widens the label, so the
        // panel scrolls.
        auto* code = new QLabel(block.text);
        code->setTextFormat(Qt::PlainText);
        code->setFont(styled(codeFont).font());
        colour(*code, palette.ink2, palette);
        code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        code->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
        code->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return new MarkdownPanel(code, 1.0, parent);
    }
    case Block::Kind::quote: {
        auto* quote = new MarkdownQuote(parent);
        // The quote is the parent of its own blocks, so nested quotes indent further and are
        // deleted along with the outer one.
        addBlocks(quote->column(), block.blocks, quote);
        return quote;
    }
    case Block::Kind::table:
        return tableWidget(block.table, parent);
    case Block::Kind::rule:
        return new Hairline(Qt::Horizontal, parent);
    }
    return nullptr;
}

QWidget* MarkdownView::listWidget(const QList<ChatMarkdown::ListItem>& items, QWidget* parent)
{
    const Look current = look();
    auto* list = new QWidget(parent);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(listSpacing);
    for (const ChatMarkdown::ListItem& item : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(markerSpacing);
        // Only the nesting step follows the text scale: depth 2 at scale 1.5 gives 2 * 18 * 1.5 +
        // 6 = 60.
        row->setContentsMargins(int(item.depth * depthIndent * current.textScale) + listIndent, 0, 0, 0);
        // The first test asks whether the item has a checkbox at all, the second whether it is
        // ticked. An item without one shows its own marker.
        const QString marker = !item.checked ? item.marker : *item.checked ? u"☑"_s : u"☐"_s;
        auto* mark = new QLabel(marker, list);
        mark->setTextFormat(Qt::PlainText);
        mark->setFont(styled(prose).font());
        colour(*mark, current.palette.dim, current.palette);
        // A minimum, not a fixed width: a longer marker such as "10." widens its slot and moves
        // its text right.
        mark->setMinimumWidth(markerWidth);
        mark->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(mark, 0, Qt::AlignTop);
        // Only a ticked item is dimmed; an empty checkbox and no checkbox both end up as false.
        const QColor ink = item.checked.value_or(false) ? current.palette.ink3 : current.palette.ink2;
        row->addWidget(inlineLabel(oneLine(item.text), prose, ink, list), 1);
        rows->addLayout(row);
    }
    return list;
}

QWidget* MarkdownView::tableWidget(const ChatMarkdown::Table& table, QWidget* parent)
{
    const Look current = look();
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    cells->setHorizontalSpacing(tableColumnSpacing);
    cells->setVerticalSpacing(tableRowSpacing);
    // The header alone sets the number of columns. With 3 of them, a row of 2 cells gets an empty
    // third and a row of 4 loses its last, as value() returns a default past the end.
    const auto columns = int(table.header.size());
    const auto place = [&](QLabel* cell, int row, int column) {
        // Undoes the wrapping that inlineLabel turns on; a wide table then scrolls in its panel
        // instead of folding its cells.
        cell->setWordWrap(false);
        cells->addWidget(cell, row, column, alignment(table.alignments.value(column)) | Qt::AlignTop);
    };
    for (int column = 0; column < columns; ++column)
        place(inlineLabel(table.header.at(column), tableHead, current.palette.ink, grid), 0, column);
    // The line takes grid row 1, between the header in row 0 and the body, which is why body rows
    // are placed at row + 2.
    cells->addWidget(new Hairline(Qt::Horizontal, grid), 1, 0, 1, columns);
    // The columns keep their natural widths; the room left stays after them.
    cells->setColumnStretch(columns, 1);
    for (qsizetype row = 0; row < table.rows.size(); ++row)
        for (int column = 0; column < columns; ++column)
            place(inlineLabel(table.rows.at(row).value(column), prose, current.palette.ink2, grid), int(row) + 2,
                  column);
    return new MarkdownPanel(grid, tableGroundOpacity, parent);
}

QLabel* MarkdownView::inlineLabel(const QString& markdown, const GSFont& font, const QColor& ink, QWidget* parent)
{
    const GSFontModifier face = styled(font);
    std::optional<double> lineHeight;
    if (font.lineHeight)
        lineHeight = *font.lineHeight * face.scaledSize();
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(face.font());
    colour(*label, ink, look().palette);
    // With this on, QLabel would open links itself and not emit linkActivated, so follow and the
    // opener would be bypassed.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setText(InlineHtml::html(ChatMarkdown::inlineText(markdown), {look().palette.accent, lineHeight}));
    connect(label, &QLabel::linkActivated, this, &MarkdownView::follow);
    return label;
}

void MarkdownView::follow(const QString& link)
{
    // Only links the reader kept are anchors; this holds whatever a label
    // hands over.
    if (ChatMarkdown::isLinkScheme(link))
        m_opener.open(QUrl(link));
}

#include "moc_markdown_view.cpp"
