/*
 * Turns text into a QUrl only when it parses strictly, uses http or https and names a host.
 */
#include "stack/backend_address.h"

using namespace Qt::StringLiterals;

std::optional<QUrl> openableAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        return std::nullopt;
    return url;
}
