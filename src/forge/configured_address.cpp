/*
 * Reads an address from the settings and falls back to `absent` unless it is a valid http(s) URL
 * with a host.
 */
#include "forge/configured_address.h"

#include "platform/defaults.h"

QUrl configuredAddress(const Defaults& defaults, QStringView key, QStringView absent)
{
    const std::optional<QString> stored = defaults.stringValue(key);
    const QUrl url(stored.value_or(absent.toString()), QUrl::StrictMode);
    const bool web = url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http");
    return url.isValid() && web && !url.host().isEmpty() ? url : QUrl(absent.toString());
}
