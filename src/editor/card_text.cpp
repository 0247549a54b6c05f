/*
 * Builds card text as one string with format ranges over it, both counted in UTF-16 units.
 * render() sorts markdown line by line into code blocks and paragraphs, hands each paragraph to
 * inlineMarkdown() and cuts the whole at the end; signature() joins a label, an overload count and
 * rendered documentation. Text is added through append(), which keeps the ranges in step with the
 * string.
 */
#include "editor/card_text.h"

#include "text/grapheme_bounds.h"
#include "ui/gs_font.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QTextCharFormat cardFormat(const QFont& font, const QColor& colour)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}

bool isFence(QStringView line)
{
    return line.trimmed().startsWith(u"```");
}

// How much more markdown than the card keeps is read: the marks of code,
// emphasis and links take room the card does not show, and what lies further
// on could only be cut away. A server may answer with megabytes.
constexpr qsizetype markdownPerKeptUnit = 4;

} // namespace

void CardText::append(const QString& more, const QTextCharFormat& format)
{
    if (more.isEmpty())
        return;
    // The range starts at the old length, so it has to be recorded before the text grows.
    formats.append({int(text.size()), int(more.size()), format});
    text += more;
}

void CardText::append(const CardText& more)
{
    const int shift = int(text.size());
    for (QTextLayout::FormatRange range : more.formats) {
        // Ranges of the added text count from its own start: one at 3, added to a text of 10
        // units, starts at 13.
        range.start += shift;
        formats.append(range);
    }
    text += more.text;
}

void CardText::cut(qsizetype limit, const QTextCharFormat& format)
{
    if (text.size() <= limit)
        return;
    // The cut falls between characters, not inside one.
    limit = GraphemeBounds(text).start(limit);
    text.truncate(limit);
    QList<QTextLayout::FormatRange> kept;
    // Ranges from the cut on are dropped and one that crosses it is shortened: with a cut at 10, a
    // range at 8 of length 5 keeps 2.
    for (QTextLayout::FormatRange range : formats) {
        if (range.start >= limit)
            continue;
        range.length = std::min<int>(range.length, int(limit) - range.start);
        kept.append(range);
    }
    formats = kept;
    // The ellipsis comes on top of the limit, so a cut text can be one unit longer than it.
    append(u"…"_s, format);
}

std::optional<QUrl> CardText::linkAt(qsizetype position) const
{
    for (const QTextLayout::FormatRange& range : formats) {
        // The end is exclusive: a link at 5 of length 3 answers for 5, 6 and 7.
        if (position >= range.start && position < range.start + range.length && range.format.isAnchor())
            return QUrl(range.format.anchorHref());
    }
    return std::nullopt;
}

// inlineMarkdown() asks this before it makes an anchor, so a link of another scheme stays as text
// in plain ink and linkAt() finds nothing there.
bool CardText::opens(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s);
}

QFont CardText::bodyFont(const DiffEditorStyle& style)
{
    // The editor's font is sized in the kit's points; the card's follows it
    // half a point smaller, never below 11 of the same points.
    const double perPoint = GSFont::platformFont(QString(), 12).pointSizeF() / 12;
    QFont body = GSFont::platformFont(QString(), 11);
    // With 0.75 platform points to a kit point and an editor font of 9.75, this is max(8.25,
    // 9.375), so 9.375.
    body.setPointSizeF(std::max(11 * perPoint, style.font.pointSizeF() - 0.5 * perPoint));
    return body;
}

CardText CardText::inlineMarkdown(const QString& paragraph, const QFont& font, const DiffEditorStyle& style)
{
    // Line breaks stay where the text has them: each becomes a hard break.
    QString hard = paragraph;
    // Markdown reads a lone newline as a space; two spaces before it keep the break.
    hard.replace(u'\n', u"  \n"_s);
    QTextDocument document;
    document.setMarkdown(hard, QTextDocument::MarkdownNoHTML);
    CardText result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            result.append(u"\n"_s, cardFormat(font, style.ink));
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat read = fragment.fragment().charFormat();
            QFont face = font;
            // A code span takes only the size from the paragraph's font, and no bold or italic
            // from the markdown around it.
            if (read.fontFixedPitch()) {
                face = style.font;
                face.setPointSizeF(font.pointSizeF());
            } else {
                face.setBold(read.fontWeight() >= QFont::DemiBold);
                face.setItalic(read.fontItalic());
            }
            // Built afresh, so that sizes and colours the document gave the fragment do not reach
            // the card.
            QTextCharFormat format = cardFormat(face, style.ink);
            const QUrl link(read.anchorHref());
            if (read.isAnchor() && opens(link)) {
                format.setForeground(style.accent);
                format.setAnchor(true);
                format.setAnchorHref(link.toString());
            }
            // Qt holds a hard break inside a block as a line separator character.
            result.append(fragment.fragment().text().replace(QChar::LineSeparator, u'\n'), format);
        }
    }
    return result;
}

CardText CardText::render(const QString& markdown, const DiffEditorStyle& style, qsizetype limit)
{
    const QFont body = bodyFont(style);
    CardText result;
    QStringList code;
    QStringList paragraph;
    bool inCode = false;
    const auto block = [&](const CardText& next) {
        if (!result.text.isEmpty())
            result.append(u"\n\n"_s, cardFormat(body, style.ink));
        result.append(next);
    };
    const auto flushCode = [&] {
        CardText lines;
        lines.append(code.join(u'\n'), cardFormat(style.font, style.ink));
        block(lines);
        code.clear();
    };
    const auto flushParagraph = [&] {
        const QString joined = paragraph.join(u'\n').trimmed();
        paragraph.clear();
        if (!joined.isEmpty())
            block(inlineMarkdown(joined, body, style));
    };
    // For the 400 that signature() passes, at most 1600 units are read.
    const qsizetype read = std::min(markdown.size(), limit * markdownPerKeptUnit);
    for (const QStringView line : QStringView(markdown).first(read).tokenize(u'\n')) {
        if (result.text.size() > limit)
            break;
        // A fence ends whatever was being gathered before the mode flips. The fence line itself is
        // not kept, nor a language name on it.
        if (isFence(line)) {
            if (inCode)
                flushCode();
            else
                flushParagraph();
            inCode = !inCode;
        } else if (inCode) {
            code.append(line.toString());
        } else if (const QStringView trimmed = line.trimmed(); trimmed.isEmpty() || trimmed == u"---") {
            flushParagraph();
        } else {
            paragraph.append(line.toString());
        }
    }
    // A fence still open where reading ends gives its lines as code all the same. Opening it has
    // emptied the paragraph, so just one of the two has lines left here.
    if (!code.isEmpty())
        flushCode();
    flushParagraph();
    const QTextCharFormat ink = cardFormat(body, style.ink);
    // Markdown left unread is text cut away, even where what was read fits.
    if (read < markdown.size() && result.text.size() <= limit)
        result.append(u"…"_s, ink);
    // A text of exactly the limit that was given the ellipsis above is now one over; the cut takes
    // that one off before adding its own, so it does not show twice.
    result.cut(limit, ink);
    return result;
}

CardText CardText::signature(const SignatureHelp& help, const DiffEditorStyle& style)
{
    CardText result;
    result.append(help.label, cardFormat(style.font, style.ink));
    // The index and the range come with the answer and may not fit the label; then the label stays
    // plain.
    if (help.active && *help.active >= 0 && *help.active < help.parameters.size()) {
        const TextRange range = help.parameters[*help.active];
        if (range.location >= 0 && range.length > 0 && range.end() <= help.label.size()) {
            QFont bold = style.font;
            bold.setBold(true);
            // Added straight to the formats, as the characters are already in the text and
            // append() would repeat them.
            result.formats.append({int(range.location), int(range.length), cardFormat(bold, style.accent)});
        }
    }
    if (help.overload)
        result.append(u"   %1/%2"_s.arg(help.overload->first).arg(help.overload->second),
                      cardFormat(style.font, style.gutterInk));
    if (help.documentation) {
        result.append(u"\n"_s, cardFormat(style.font, style.ink));
        result.append(render(*help.documentation, style, 400));
    }
    return result;
}
