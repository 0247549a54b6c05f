/*
 * Turns text into laid-out lines that a chat row can paint and measure. Plain and markdown text
 * end in the same helper, which breaks the lines with a QTextLayout, stacks them and records their
 * bounds; the markdown path first turns the spans it read into format ranges and links. Line
 * breaks are swapped one character for one, so a position means the same in the text handed in, in
 * the layout and in the text given back for copying.
 */
#include "chat/chat_text.h"

#include "text/chat_markdown.h"
#include "ui/gs_font_modifier.h"

#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace {

// The reply's code spans are set in this face and size, whatever the block.
const GSFont inlineCode{QString::fromLatin1(FontFaces::mono), 11.5};
// Wide enough for any line that is never wrapped.
constexpr double unwrapped = 1e7;

// A line limit takes two passes. The first finds where the line past the limit starts; the second
// sets only the text before it and carries no limit, so it goes no deeper. For "a\nb\nc" and a
// limit of 2, the third line starts at 4, first(4) gives "a\nb\n", and chopping the last break
// leaves "a\nb". Left in, that break would add an empty third line.
ChatPicture::Text setLines(const QString& text, const QList<QTextLayout::FormatRange>& formats,
                           const ChatText::Setting& setting, double scale, QPointF at)
{
    const GSFontModifier modifier{setting.style, scale};
    QFont font = GSFont::whole(modifier.font());
    font.setStrikeOut(setting.struckThrough);
    // A layout breaks lines only at the line separator.
    QString separated = text;
    separated.replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(separated, font);
    QTextOption option;
    option.setWrapMode(setting.wrapWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->setFormats(formats);
    layout->setCacheEnabled(true);
    const double extra = modifier.lineSpacing();
    double y = 0;
    double width = 0;
    int lines = 0;
    qsizetype cut = -1;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(setting.wrapWidth ? std::max(1.0, *setting.wrapWidth) : unwrapped);
        if (setting.lineLimit && lines == *setting.lineLimit) {
            cut = line.textStart();
            break;
        }
        if (lines > 0)
            y += extra;
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, line.naturalTextWidth());
        ++lines;
    }
    layout->endLayout();
    // Lines past the limit are not shown: the text ends with the last one.
    if (cut >= 0)
        return setLines(text.first(cut).chopped(text[cut - 1] == u'\n' ? 1 : 0), formats, {.style = setting.style,
                                                   .colour = setting.colour,
                                                   .wrapWidth = setting.wrapWidth,
                                                   .selectable = setting.selectable,
                                                   .struckThrough = setting.struckThrough},
                        scale, at);
    ChatPicture::Text set{.layout = std::move(layout),
                          .origin = at,
                          .colour = setting.colour,
                          .selectable = setting.selectable};
    set.bounds = QRectF(at, QSizeF(setting.wrapWidth ? std::max(width, 1.0) : width, y));
    return set;
}

} // namespace

namespace ChatText {

ChatPicture::Text plain(const QString& text, const Setting& setting, double scale, QPointF at)
{
    return setLines(text, {}, setting, scale, at);
}

ChatPicture::Text styled(const QString& markdown, const Setting& setting, const Look& look, QPointF at)
{
    const ChatMarkdown::InlineText read = ChatMarkdown::inlineText(markdown);
    const QFont codeFont = GSFont::whole(GSFontModifier{inlineCode, look.textScale}.font());
    QList<QTextLayout::FormatRange> formats;
    QList<ChatPicture::Link> links;
    // Spans count characters of `read.text`, from which the markdown signs are gone, so that text
    // and not `markdown` has to be the one laid out.
    for (const ChatMarkdown::Span& span : read.spans) {
        QTextLayout::FormatRange range;
        range.start = int(span.start);
        range.length = int(span.length);
        // The code face comes before weight, slant and strike. setFont writes those properties as
        // well, so setting it later would undo them on a span that is both code and strong.
        if (span.styles & ChatMarkdown::Span::code) {
            range.format.setFont(codeFont);
            range.format.setBackground(look.palette.sunk);
        }
        if (span.styles & ChatMarkdown::Span::strong)
            range.format.setFontWeight(QFont::DemiBold);
        if (span.styles & ChatMarkdown::Span::emphasis)
            range.format.setFontItalic(true);
        if (span.styles & ChatMarkdown::Span::strikethrough)
            range.format.setFontStrikeOut(true);
        if (!span.link.isEmpty()) {
            range.format.setForeground(look.palette.accent);
            range.format.setFontUnderline(true);
            links << ChatPicture::Link{span.start, span.length, span.link};
        }
        formats << range;
    }
    ChatPicture::Text set = setLines(read.text, formats, setting, look.textScale, at);
    set.links = std::move(links);
    return set;
}

QString shownText(const ChatPicture::Text& text)
{
    QString shown = text.layout->text();
    shown.replace(QChar::LineSeparator, u'\n');
    return shown;
}

double naturalWidth(const ChatPicture::Text& text)
{
    // Read from the lines and not from the bounds, which are widened to at least 1 when the text
    // wraps.
    double width = 0;
    for (int index = 0; index < text.layout->lineCount(); ++index)
        width = std::max(width, text.layout->lineAt(index).naturalTextWidth());
    return width;
}

double firstBaseline(const ChatPicture::Text& text)
{
    if (text.layout->lineCount() == 0)
        return 0;
    const QTextLine line = text.layout->lineAt(0);
    return line.y() + line.ascent();
}

} // namespace ChatText
