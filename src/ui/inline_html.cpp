#include "ui/inline_html.h"

#include "ui/font_faces.h"

using namespace Qt::StringLiterals;

namespace {

// Runs of spaces and line breaks stay as written.
QString escapedRun(QStringView text)
{
    return text.toString().toHtmlEscaped().replace(u'\n', u"<br>"_s);
}

QString opening(const ChatMarkdown::Span& span, const InlineHtml::Options& options)
{
    using ChatMarkdown::Span;
    QString style;
    if (span.styles & Span::strong)
        style += u"font-weight:600;"_s;
    if (span.styles & Span::emphasis)
        style += u"font-style:italic;"_s;
    if (span.styles & Span::strikethrough)
        style += u"text-decoration:line-through;"_s;
    if (span.styles & Span::code) {
        const auto mono = FontFaces::face(QString::fromLatin1(FontFaces::mono));
        style += u"font-family:'%1';"_s.arg(mono ? mono->family : u"monospace"_s);
    }
    if (span.link.isEmpty())
        return u"<span style=\""_s + style + u"\">"_s;
    style += u"color:%1;"_s.arg(options.linkColour.name());
    return u"<a href=\""_s + span.link.toHtmlEscaped() + u"\" style=\""_s + style + u"\">"_s;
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
        out += escapedRun(QStringView(text.text).sliced(at, span.start - at));
        out += opening(span, options) + escapedRun(QStringView(text.text).sliced(span.start, span.length)) +
               (span.link.isEmpty() ? u"</span>"_s : u"</a>"_s);
        at = span.start + span.length;
    }
    return out + escapedRun(QStringView(text.text).sliced(at)) + u"</div>"_s;
}
