/*
 * Prepares outside text for a brief: plain() filters, collapses and shortens it, quoted() wraps
 * that result, and address() accepts or refuses a whole https address without repairing it.
 */
#include "stack/brief_text.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isDropped(QChar c)
{
    const QChar::Category category = c.category();
    return c == u'`' || category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

} // namespace

QString BriefText::plain(const QString& text, qsizetype limit)
{
    QString kept;
    kept.reserve(std::min(text.size(), limit + 1));
    for (QChar c : text) {
        if (isDropped(c)) {
            // A line break or tab still parts two words.
            if (c == u'\n' || c == u'\t' || c == u'\r')
                kept += u' ';
            continue;
        }
        kept += c.isSpace() ? QChar(u' ') : c;
    }
    kept = kept.simplified();
    if (kept.size() <= limit)
        return kept;
    // One place is kept for the ellipsis: with a limit of 80 and 100 characters left, 79 stay and
    // the result is 80 long. The limit has to be at least 1.
    qsizetype cut = limit - 1;
    // Never split a surrogate pair.
    if (cut > 0 && kept.at(cut - 1).isHighSurrogate())
        --cut;
    return kept.left(cut) + u"…"_s;
}

QString BriefText::quoted(const QString& text, qsizetype limit)
{
    QString inner = plain(text, limit);
    // Swapping one character for another keeps the length, so the result is at most limit + 2.
    inner.replace(u'"', u'\'');
    return u"\""_s + inner + u"\""_s;
}

std::optional<QString> BriefText::address(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > addressLimit ||
        std::ranges::any_of(trimmed, [](QChar c) { return isDropped(c) || c.isSpace(); }))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString encoded = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
    // Encoding can lengthen the text, as "é" in a path becomes "%C3%A9", so the limit is checked
    // again.
    if (encoded.size() > addressLimit)
        return std::nullopt;
    return encoded;
}
