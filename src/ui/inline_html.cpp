/*
 * Builds one div of rich text by walking the spans in order. Plain text before a span is escaped
 * and copied, the span's own text goes between its opening and closing tags, and what is left
 * follows the last span. Both tag builders draw on the same tag list, so they nest alike. Spans
 * must be sorted, must not overlap and must lie within the text, since the position only moves
 * forward.
 */
#include "ui/inline_html.h"

#include "ui/font_faces.h"

using namespace Qt::StringLiterals;

namespace {

// Runs of spaces and line breaks stay as written.
QString escapedRun(QStringView text)
{
    // Escaping comes before the line breaks are replaced, or the inserted tags would be escaped
    // too.
    return text.toString().toHtmlEscaped().replace(u'\n', u"<br>"_s);
}

// The tags of a run, outermost first: the link, then the styles.
QStringList tags(const ChatMarkdown::Span& span)
{
    using ChatMarkdown::Span;
    QStringList names;
    if (span.styles & Span::strong)
        names.append(u"b"_s);
    if (span.styles & Span::emphasis)
        names.append(u"i"_s);
    if (span.styles & Span::strikethrough)
        names.append(u"s"_s);
    if (span.styles & Span::code)
        names.append(u"code"_s);
    return names;
}

QString opening(const ChatMarkdown::Span& span, const InlineHtml::Options& options)
{
    QString out;
    // Escaping also covers double quotes, so a link cannot end its own attribute early.
    if (!span.link.isEmpty())
        out += u"<a href=\""_s + span.link.toHtmlEscaped() + u"\" style=\"color:"_s + options.linkColour.name() +
               u"\">"_s;
    for (const QString& name : tags(span)) {
        out += u'<' + name;
        // Code is set in the kit's monospaced face rather than the rich
        // text's own.
        if (name == u"code"_s) {
            const auto mono = FontFaces::face(QString::fromLatin1(FontFaces::mono));
            out += u" style=\"font-family:'%1'\""_s.arg(mono ? mono->family : u"monospace"_s);
        }
        out += u'>';
    }
    return out;
}

QString closing(const ChatMarkdown::Span& span)
{
    QString out;
    QStringList names = tags(span);
    // Closes the innermost tag first: strong with emphasis opens as b, i and closes as i, b, with
    // the link last.
    std::reverse(names.begin(), names.end());
    for (const QString& name : names)
        out += u"</"_s + name + u'>';
    return span.link.isEmpty() ? out : out + u"</a>"_s;
}

} // namespace

QString InlineHtml::html(const ChatMarkdown::InlineText& text, const Options& options)
{
    QString out = u"<div style=\"white-space:pre-wrap;"_s;
    if (options.lineHeight)
        out += u"line-height:%1px;"_s.arg(*options.lineHeight, 0, 'f', 1);
    out += u"\">"_s;
    qsizetype at = 0;
    for (const ChatMarkdown::Span& span : text.spans) {
        // For "see this now" with a span at 4 of length 4, this copies "see ", the span wraps
        // "this", and " now" is added after the loop.
        out += escapedRun(QStringView(text.text).sliced(at, span.start - at));
        out += opening(span, options) + escapedRun(QStringView(text.text).sliced(span.start, span.length)) +
               closing(span);
        at = span.start + span.length;
    }
    return out + escapedRun(QStringView(text.text).sliced(at)) + u"</div>"_s;
}
