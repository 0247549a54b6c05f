/*
 * Lays out one chat row as a ChatPicture, with a builder for each kind of row; replies go to the
 * markdown layout. The builders measure their texts first, place bubbles, icons and labels by
 * those measures, and set the picture's height last. Messages and tool output are cut to a limit
 * before they are laid out. Nothing is kept between calls, so a new width or look needs a new
 * layout.
 */
#include "chat/chat_row_layout.h"

#include "chat/chat_text.h"
#include "chat/markdown_blocks_layout.h"
#include "ui/font_faces.h"

#include <QFontMetricsF>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const GSFont replyStyle = GSFont::prose;
const GSFont noteStyle = GSFont::small;
const GSFont toolTextStyle{QString::fromLatin1(FontFaces::mono), 10};
const GSFont outputStyle{QString::fromLatin1(FontFaces::mono), 9.5};
const GSFont iconStyle{QString::fromLatin1(FontFaces::iconSolid), 8.5};
const GSFont smallLabel = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2);

constexpr double bubbleInset = 40;
constexpr double bubbleHorizontal = 10;
constexpr double bubbleVertical = 7;
constexpr double bubbleRadius = 10;
constexpr double iconFrame = 12;
constexpr double headerSpacing = 8;
constexpr double outputSpacing = 6;
constexpr double outputIndent = 20;
constexpr double outputPadding = 8;
constexpr double outputRadius = 6;
constexpr int closedLines = 2;
constexpr double deniedOpacity = 0.6;
constexpr double failedOutputOpacity = 0.8;

// Scales the alpha the colour already has: 0.5 at opacity 0.6 gives 0.3.
QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

ChatPicture youRow(const ChatRow& row, const Look& look, double width)
{
    ChatPicture picture;
    // At a width of 400 the text wraps at 400 - 40 - 20 = 340. The floor of 1 keeps the wrap width
    // positive in a very narrow view.
    const double textWidth = std::max(1.0, width - bubbleInset - 2 * bubbleHorizontal);
    ChatPicture::Text text = ChatText::plain(
        ChatRowLayout::shownText(row.text), {.style = replyStyle, .colour = look.palette.ink, .wrapWidth = textWidth, .selectable = true},
        look.textScale, {});
    // The bubble shrinks to its text and sits at the right edge: text 100 wide in a row of 400
    // gives a bubble 120 wide from x = 280.
    const double bubbleWidth = ChatText::naturalWidth(text) + 2 * bubbleHorizontal;
    const QRectF bubble(width - bubbleWidth, 0, bubbleWidth, text.bounds.height() + 2 * bubbleVertical);
    const QPointF at = bubble.topLeft() + QPointF(bubbleHorizontal, bubbleVertical);
    // The text's place depends on its measured width, so it is laid out at the origin and moved
    // afterwards. Bounds and origin have to move together: painting uses the origin, hit-testing
    // both.
    text.bounds.moveTopLeft(at);
    text.bounds.setWidth(bubbleWidth - 2 * bubbleHorizontal);
    text.origin = at;
    picture.shapes.push_back({.rect = bubble, .colour = look.palette.cardh, .radius = bubbleRadius});
    picture.texts.push_back(std::move(text));
    picture.height = bubble.height();
    return picture;
}

ChatPicture noteRow(const ChatRow& row, const Look& look, double width)
{
    ChatPicture picture;
    picture.texts.push_back(ChatText::plain(ChatRowLayout::shownText(row.text), {.style = noteStyle, .colour = look.palette.danger, .wrapWidth = width},
                                            look.textScale, {}));
    picture.height = picture.texts.back().bounds.height();
    return picture;
}

// The order matters: the label "denied" is measured first because it narrows the call, the call's
// first baseline then places the icon and the label, and the output goes below the tallest of
// them.
ChatPicture toolRow(const ChatRow& row, ChatRowLayout::Output output, const Look& look, double width)
{
    ChatPicture picture;
    const bool open = output == ChatRowLayout::Output::open;
    const Palette& palette = look.palette;

    std::optional<ChatPicture::Text> denied;
    double deniedWidth = 0;
    if (row.denied) {
        denied = ChatText::plain(u"denied"_s, {.style = smallLabel, .colour = palette.danger}, look.textScale, {});
        // Includes the gap before the label. A label 40 wide in a row of 400 gives 48: the call
        // wraps at 400 - 20 - 48 = 332 and the label starts at 400 - 48 + 8 = 360.
        deniedWidth = ChatText::naturalWidth(*denied) + headerSpacing;
    }
    const double textLeft = iconFrame + headerSpacing;
    ChatPicture::Text call = ChatText::plain(
        row.text,
        {.style = toolTextStyle,
         .colour = row.denied ? withOpacity(palette.dim, deniedOpacity) : palette.dim,
         .wrapWidth = std::max(1.0, width - textLeft - deniedWidth),
         .lineLimit = open ? std::nullopt : std::optional(closedLines),
         .struckThrough = row.denied},
        look.textScale, {textLeft, 0});
    const double baseline = ChatText::firstBaseline(call);

    ChatPicture::Text icon = ChatText::plain(ChatRowLayout::toolIcon(row),
                                             {.style = iconStyle, .colour = row.failed ? palette.danger : palette.dim},
                                             look.textScale, {});
    const double iconLeft = (iconFrame - ChatText::naturalWidth(icon)) / 2;
    // The fonts differ in size, so the baselines are lined up, not the tops: with the call's
    // baseline at 9 and the icon's at 7, the icon starts at y = 2.
    const QPointF iconAt(iconLeft, baseline - ChatText::firstBaseline(icon));
    icon.bounds.moveTopLeft(iconAt);
    icon.origin = iconAt;

    double height = std::max(call.bounds.height(), icon.bounds.bottom());
    if (denied) {
        const QPointF at(width - deniedWidth + headerSpacing, baseline - ChatText::firstBaseline(*denied));
        denied->origin = at;
        denied->bounds.moveTopLeft(at);
        height = std::max(height, denied->bounds.bottom());
    }
    // Covers the header alone, as the output is not yet in the height; a press in the output is
    // left to selecting and scrolling. It is set on a row without output too, where `opens` says
    // that nothing opens.
    picture.toggle = QRectF(0, 0, width, height);
    // The texts are moved from here on, so the height had to be worked out from their bounds
    // before.
    picture.texts.push_back(std::move(icon));
    picture.texts.push_back(std::move(call));
    if (denied)
        picture.texts.push_back(std::move(*denied));

    // An open row with empty output shows its whole call but no box.
    if (open && row.output && !row.output->isEmpty()) {
        const double top = height + outputSpacing;
        ChatPicture::Text shown = ChatText::plain(
            ChatRowLayout::outputText(*row.output),
            {.style = outputStyle,
             .colour = row.failed ? withOpacity(palette.danger, failedOutputOpacity) : palette.dim,
             .selectable = true},
            look.textScale, {outputIndent + outputPadding, top + outputPadding});
        const QRectF viewport(outputIndent, top, std::max(1.0, width - outputIndent),
                              shown.bounds.height() + 2 * outputPadding);
        // The panel names no box, so it stays still while the text on it scrolls sideways.
        picture.shapes.push_back({.rect = viewport, .colour = palette.sunk, .radius = outputRadius});
        // Taken before the push, so it is the index the new box is about to get.
        shown.box = int(picture.boxes.size());
        // Text 500 wide makes the content 516; in a row of 400 the viewport is 380, which leaves
        // 136 to scroll.
        picture.boxes.push_back({.viewport = viewport, .contentWidth = shown.bounds.width() + 2 * outputPadding});
        picture.texts.push_back(std::move(shown));
        height = viewport.bottom();
    }
    picture.height = height;
    return picture;
}

} // namespace

namespace ChatRowLayout {

ChatPicture layout(const ChatRow& row, Output output, const Look& look, double width)
{
    switch (row.kind) {
    case ChatRow::Kind::claude:
        return MarkdownBlocksLayout::layout(shownText(row.text), look, width);
    case ChatRow::Kind::you:
        return youRow(row, look, width);
    case ChatRow::Kind::tool:
        return toolRow(row, output, look, width);
    case ChatRow::Kind::note:
        return noteRow(row, look, width);
    }
    return {};
}

// Compares with lower-case names, the form ChatRow::tool is kept in. A tool that is absent or not
// listed gets the last icon.
QString toolIcon(const ChatRow& row)
{
    const QString tool = row.tool.value_or(QString());
    if (tool == "askuserquestion"_L1)
        return u"?"_s;
    if (tool == "bash"_L1)
        return QString(QChar(0xF120));
    if (tool == "write"_L1 || tool == "edit"_L1 || tool == "multiedit"_L1)
        return QString(QChar(0xF304));
    if (tool == "glob"_L1 || tool == "grep"_L1)
        return QString(QChar(0xF002));
    return QString(QChar(0xF15B));
}

QString outputText(const QString& output)
{
    // Sizes count UTF-16 units, and output of exactly the limit stays whole.
    if (output.size() <= outputLimit)
        return output;
    return output.first(outputLimit) + u"\n…"_s;
}

QString shownText(const QString& text)
{
    if (text.size() <= textLimit)
        return text;
    // The count is of what was cut: a text 25 units over the limit says 25.
    return text.first(textLimit) + u"\n\n… %1 more characters are not shown."_s.arg(text.size() - textLimit);
}

// A call still waiting for its result does not open, while one whose result is empty does.
bool opens(const ChatRow& row)
{
    return row.kind == ChatRow::Kind::tool && row.output.has_value();
}

} // namespace ChatRowLayout
