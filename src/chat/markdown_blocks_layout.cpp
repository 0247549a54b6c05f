/*
 * Lays parsed Markdown out as a ChatPicture of texts, shapes and boxes that scroll sideways.
 * BlocksPainter walks down the blocks: the method for each kind takes the top it starts at,
 * appends to the picture and returns its bottom, from which the next block is placed. Quotes go
 * through the same walk with a narrower width, so blocks nest. Texts are measured before the
 * grounds, bars and boxes around them get their final size, which is why several shapes and boxes
 * are appended empty and filled in later.
 */
#include "chat/markdown_blocks_layout.h"

#include "chat/chat_text.h"
#include "ui/font_faces.h"
#include "ui/gs_font_modifier.h"

#include <QFontMetricsF>

#include <algorithm>

using namespace Qt::StringLiterals;
using ChatMarkdown::Block;

namespace {

const GSFont replyText = GSFont::prose;
const GSFont headingOne = GSFont::heading;
const GSFont headingTwo = GSFont::subheading;
const GSFont headingThree = GSFont::strong;
const GSFont tableText = GSFont::body;
const GSFont codeText{QString::fromLatin1(FontFaces::mono), 11};
const GSFont languageLabel = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2);

constexpr double blockSpacing = 8;
constexpr double headingSpace = 2;
constexpr double listSpacing = 4;
constexpr double markerSpacing = 6;
constexpr double markerFrame = 12;
constexpr double codePadding = 10;
constexpr double codeSpacing = 4;
constexpr double boxRadius = 6;
constexpr double quoteBar = 3;
constexpr double quoteSpacing = 10;
constexpr double quoteBlockSpacing = 6;
constexpr double tableColumnSpacing = 14;
constexpr double tableRowSpacing = 5;
constexpr double tablePadding = 8;
constexpr double tableGround = 0.5;
constexpr double ruleSpace = 2;

// Lays blocks out one under another into one picture.
class BlocksPainter {
public:
    // Keeps references, so the picture and the look have to outlive the painter.
    BlocksPainter(ChatPicture& picture, const Look& look) : m_picture(picture), m_look(look) {}

    // The blocks from `top` at `left`, `width` wide, `spacing` apart; the
    // bottom of the last.
    double blocks(const std::vector<Block>& blocks, double left, double top, double width, double spacing)
    {
        double y = top;
        for (std::size_t index = 0; index < blocks.size(); ++index) {
            // Spacing goes between blocks, not around them: blocks 20 and 30 high, 8 apart, from
            // top 0 end at 58. No blocks return `top` itself.
            if (index > 0)
                y += spacing;
            y = block(blocks[index], left, y, width);
        }
        return y;
    }

private:
    double block(const Block& block, double left, double top, double width)
    {
        const Palette& palette = m_look.palette;
        switch (block.kind) {
        case Block::Kind::heading: {
            // Level 3 and deeper share one style.
            const GSFont& style = block.level <= 1 ? headingOne : block.level == 2 ? headingTwo : headingThree;
            // The extra space lies above the heading alone; the returned bottom is that of its
            // text.
            return add(ChatText::styled(block.text, wrapped(style, palette.ink, width), m_look,
                                        {left, top + headingSpace}));
        }
        case Block::Kind::paragraph:
            return add(ChatText::styled(block.text, wrapped(replyText, palette.ink, width), m_look, {left, top}));
        case Block::Kind::list:
            return list(block.items, left, top, width);
        case Block::Kind::code:
            return code(block, left, top, width);
        case Block::Kind::quote: {
            // The content comes first, as the bar is as tall as what it stands beside. Bar and gap
            // take 13, so a quote 300 wide gives its blocks 287, and a quote within it 274.
            const double bottom = blocks(block.blocks, left + quoteBar + quoteSpacing, top,
                                         std::max(1.0, width - quoteBar - quoteSpacing), quoteBlockSpacing);
            m_picture.shapes.push_back(
                {.rect = QRectF(left, top, quoteBar, bottom - top), .colour = palette.rule, .radius = 1});
            return bottom;
        }
        case Block::Kind::table:
            return table(block.table, left, top, width);
        case Block::Kind::rule:
            m_picture.shapes.push_back({.rect = QRectF(left, top + ruleSpace, width, 1), .colour = palette.rule});
            // The line is 1 high with 2 above and below, so a rule takes up 5.
            return top + 2 * ruleSpace + 1;
        }
        return top;
    }

    // Works in two passes: all markers are made and measured at the origin, then each item is
    // placed with its marker moved beside it.
    double list(const QList<ChatMarkdown::ListItem>& items, double left, double top, double width)
    {
        const Palette& palette = m_look.palette;
        const double unit = MarkdownBlocksLayout::indentUnit(m_look.textScale);
        // One frame as wide as the widest marker, so the markers of a list
        // line up on their right.
        std::vector<ChatPicture::Text> markers;
        double frame = markerFrame;
        for (const ChatMarkdown::ListItem& item : items) {
            // A task item shows its box in place of the marker; `checked` without a value means an
            // ordinary item.
            const QString marker = item.checked ? (*item.checked ? u"☑"_s : u"☐"_s) : item.marker;
            markers.push_back(ChatText::plain(marker, {.style = replyText, .colour = palette.ink3, .selectable = true},
                                              m_look.textScale, {}));
            frame = std::max(frame, ChatText::naturalWidth(markers.back()));
        }
        double y = top;
        for (qsizetype index = 0; index < items.size(); ++index) {
            const ChatMarkdown::ListItem& item = items[index];
            if (index > 0)
                y += listSpacing;
            const double indent = left + item.depth * unit;
            // With a unit of 30, a frame of 12 and left 0, an item at depth 2 is indented by 60
            // and its text starts at 78. Wrapped lines start there too, clear of the marker.
            const double textLeft = indent + frame + markerSpacing;
            ChatPicture::Text text = ChatText::styled(
                item.text, wrapped(replyText, item.checked == true ? palette.ink3 : palette.ink,
                                   std::max(1.0, left + width - textLeft)),
                m_look, {textLeft, y});
            ChatPicture::Text& marker = markers[std::size_t(index)];
            // Right edge on the frame's edge: in a frame of 18, a marker 10 wide starts 8 in.
            // Vertically the first baselines meet, which holds even if the item's text starts in a
            // font of another height.
            const QPointF at(indent + frame - ChatText::naturalWidth(marker),
                             y + ChatText::firstBaseline(text) - ChatText::firstBaseline(marker));
            marker.origin = at;
            // The bounds move along with the origin, since both were made for the origin of the
            // picture.
            marker.bounds.moveTopLeft(at);
            const double bottom = std::max(text.bounds.bottom(), marker.bounds.bottom());
            // The marker goes in before its text, so the picture's texts stand in reading order.
            m_picture.texts.push_back(std::move(marker));
            m_picture.texts.push_back(std::move(text));
            y = bottom;
        }
        return y;
    }

    double code(const Block& block, double left, double top, double width)
    {
        const Palette& palette = m_look.palette;
        // The ground is appended before its height is known and its rect is set at the end.
        const std::size_t background = m_picture.shapes.size();
        m_picture.shapes.push_back({.colour = palette.sunk, .radius = boxRadius});
        double y = top + codePadding;
        if (!block.language.isEmpty()) {
            // The language label is put in no box, so it stays in place while the code below
            // scrolls sideways.
            y = add(ChatText::plain(block.language, {.style = languageLabel, .colour = palette.dim, .selectable = true},
                                    m_look.textScale, {left + codePadding, y})) +
                codeSpacing;
        }
        ChatPicture::Text text = ChatText::plain(
            block.text, {.style = codeText, .colour = palette.ink2, .selectable = true}, m_look.textScale,
            {left + codePadding, y});
        // The box is inset by the padding on both sides: in a block 300 wide, the code shows
        // through 280, and longer lines scroll within that.
        const double bottom = inBox(std::move(text), left + codePadding, width - 2 * codePadding);
        m_picture.shapes[background].rect = QRectF(left, top, width, bottom - top + codePadding);
        return bottom + codePadding;
    }

    double table(const ChatMarkdown::Table& table, double left, double top, double width)
    {
        const Palette& palette = m_look.palette;
        const qsizetype columns = table.header.size();
        std::vector<std::vector<ChatPicture::Text>> grid;
        auto row = [&](const QStringList& cells, const GSFont& style, const QColor& colour) {
            std::vector<ChatPicture::Text> texts;
            for (const QString& cell : cells)
                texts.push_back(ChatText::styled(cell, {.style = style, .colour = colour, .selectable = true}, m_look, {}));
            grid.push_back(std::move(texts));
        };
        // The header becomes row 0 of the grid, which the placing below relies on.
        row(table.header, headingThree, palette.ink);
        for (const QStringList& cells : table.rows)
            row(cells, tableText, palette.ink2);
        std::vector<double> widths(std::size_t(columns), 0);
        for (const auto& texts : grid)
            for (std::size_t column = 0; column < texts.size() && column < widths.size(); ++column)
                widths[column] = std::max(widths[column], ChatText::naturalWidth(texts[column]));
        double contentWidth = 0;
        for (double columnWidth : widths)
            contentWidth += columnWidth;
        // Gaps lie between columns: widths of 40, 60 and 50 with two gaps of 14 make 178. The
        // lower bound keeps a table without columns at 0.
        contentWidth += tableColumnSpacing * double(std::max<qsizetype>(0, columns - 1));

        // Kept as an index, because appending the header's rule below may move the shapes in
        // memory and leave a reference dangling.
        const std::size_t background = m_picture.shapes.size();
        QColor ground = palette.sunk;
        ground.setAlphaF(float(ground.alphaF() * tableGround));
        m_picture.shapes.push_back({.colour = ground, .radius = boxRadius});
        // The box gets its number before its size is known, since the rule and the cells have to
        // name it. The ground names none, so it stays still while they scroll.
        const int box = int(m_picture.boxes.size());
        m_picture.boxes.push_back({});
        double y = top + tablePadding;
        for (std::size_t line = 0; line < grid.size(); ++line) {
            if (line > 0)
                y += tableRowSpacing;
            // Drawn on reaching the first body row, so a header alone gets no rule. The header and
            // that row end up 11 apart: 5, the line of 1, and 5 again.
            if (line == 1) {
                m_picture.shapes.push_back({.rect = QRectF(left + tablePadding, y, contentWidth, 1),
                                            .colour = palette.rule,
                                            .box = box});
                y += 1 + tableRowSpacing;
            }
            double x = left + tablePadding;
            double bottom = y;
            for (std::size_t column = 0; column < grid[line].size(); ++column) {
                ChatPicture::Text& cell = grid[line][column];
                cell.origin = QPointF(x, y);
                cell.bounds.moveTopLeft(cell.origin);
                cell.box = box;
                // The tallest cell sets the height of the row, and the next row starts below it.
                bottom = std::max(bottom, cell.bounds.bottom());
                x += widths[column] + tableColumnSpacing;
                m_picture.texts.push_back(std::move(cell));
            }
            y = bottom;
        }
        const QRectF viewport(left, top, width, y + tablePadding - top);
        // The content counts the padding on both sides: columns of 178 make 194, so in a view 150
        // wide there are 44 to scroll.
        m_picture.boxes[std::size_t(box)] = {.viewport = viewport, .contentWidth = contentWidth + 2 * tablePadding};
        m_picture.shapes[background].rect = viewport;
        return viewport.bottom();
    }

    // A text that keeps its lines whole in a box of its own `width` wide.
    double inBox(ChatPicture::Text text, double left, double width)
    {
        const double bottom = text.bounds.bottom();
        // The size before the append is the index of the box added next.
        text.box = int(m_picture.boxes.size());
        // As tall as its text, so nothing is left to scroll vertically.
        m_picture.boxes.push_back({.viewport = QRectF(left, text.bounds.top(), std::max(1.0, width), text.bounds.height()),
                                   .contentWidth = text.bounds.width()});
        m_picture.texts.push_back(std::move(text));
        return bottom;
    }

    // The lower bound of 1 keeps a deeply indented text in a narrow view from getting a zero or
    // negative width to wrap at.
    ChatText::Setting wrapped(const GSFont& style, const QColor& colour, double width) const
    {
        return {.style = style, .colour = colour, .wrapWidth = std::max(1.0, width), .selectable = true};
    }

    double add(ChatPicture::Text text)
    {
        // Read before the text is moved away.
        const double bottom = text.bounds.bottom();
        m_picture.texts.push_back(std::move(text));
        return bottom;
    }

    ChatPicture& m_picture;
    const Look& m_look;
};

} // namespace

namespace MarkdownBlocksLayout {

ChatPicture layout(const QString& markdown, const Look& look, double width)
{
    ChatPicture picture;
    BlocksPainter painter(picture, look);
    // Starts at 0, 0, so the bottom of the last block is the height of the picture. The result
    // holds for this look and width; a change of either needs a new layout.
    picture.height = painter.blocks(ChatMarkdown::parse(markdown), 0, 0, width, blockSpacing);
    return picture;
}

double indentUnit(double scale)
{
    // Measured in the fixed-width font at the scaled size, so the indent of nested items grows
    // with the text scale.
    const QFont font = GSFont::whole(GSFont::platformFont(QString::fromLatin1(FontFaces::mono), 13 * scale));
    return QFontMetricsF(font).horizontalAdvance(u"     "_s);
}

} // namespace MarkdownBlocksLayout
