#include "gate/description_text.h"

#include "text/chat_markdown.h"
#include "ui/inline_html.h"

#include <QStringView>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// The body up to its limit in characters as a reader counts them, so a cut
// never splits one.
QStringView shownPart(const QString& body)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, body);
    for (qsizetype counted = 0; counted < DescriptionText::shownLength; ++counted)
        if (characters.toNextBoundary() == -1)
            return body;
    return QStringView(body).left(characters.position());
}

} // namespace

QString DescriptionText::html(const QString& body, const QString& linkColour, double lineHeight)
{
    return InlineHtml::html(ChatMarkdown::inlineText(shownPart(body).toString()), {QColor(linkColour), lineHeight});
}

bool DescriptionText::keepsLink(const QUrl& url)
{
    return ChatMarkdown::isLinkScheme(url.scheme() + u':');
}
