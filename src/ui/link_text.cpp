#include "ui/link_text.h"

#include <QRegularExpression>

namespace {

// A scheme address, a "www." address, or a mail address.
const QRegularExpression& detector()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w.+-])(?:[A-Za-z][A-Za-z0-9+.-]*://[^\s<>"'`]+|www\.[^\s<>"'`]+|)"
                       R"((?:mailto:)?[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}))"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Punctuation that ends a sentence is not part of the link, nor a closing
// bracket that the link never opened.
qsizetype trimmedLength(QStringView link)
{
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link[length - 1];
        const QStringView kept = link.first(length);
        if (QStringLiteral(".,;:!?").contains(last)) {
            --length;
        } else if (last == u')' && kept.count(u'(') < kept.count(u')')) {
            --length;
        } else if (last == u']' && kept.count(u'[') < kept.count(u']')) {
            --length;
        } else {
            break;
        }
    }
    return length;
}

QUrl urlFor(const QString& link)
{
    if (link.contains(QStringLiteral("://")))
        return QUrl(link, QUrl::StrictMode);
    if (link.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + link, QUrl::StrictMode);
    if (link.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        return QUrl(link, QUrl::StrictMode);
    return QUrl(QStringLiteral("mailto:") + link, QUrl::StrictMode);
}

bool isWeb(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

} // namespace

namespace LinkText {

QList<Match> matches(const QString& text)
{
    QList<Match> found;
    auto it = detector().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype length = trimmedLength(QStringView(text).sliced(match.capturedStart(), match.capturedLength()));
        if (length == 0)
            continue;
        const QUrl url = urlFor(text.sliced(match.capturedStart(), length));
        if (url.isValid())
            found.append({match.capturedStart(), length, url});
    }
    return found;
}

QList<QUrl> links(const QString& text)
{
    QList<QUrl> kept;
    for (const Match& match : matches(text)) {
        if (isWeb(match.url) && !kept.contains(match.url))
            kept.append(match.url);
    }
    return kept;
}

QString linkedText(const QString& text)
{
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    qsizetype at = 0;
    for (const Match& match : matches(text)) {
        if (!isWeb(match.url))
            continue;
        html += text.sliced(at, match.start - at).toHtmlEscaped();
        html += QStringLiteral("<a href=\"%1\" style=\"text-decoration: underline\">%2</a>")
                    .arg(match.url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                         text.sliced(match.start, match.length).toHtmlEscaped());
        at = match.start + match.length;
    }
    html += text.sliced(at).toHtmlEscaped();
    html += QStringLiteral("</span>");
    return html;
}

} // namespace LinkText
