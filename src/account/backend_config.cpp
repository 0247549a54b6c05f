/*
 * Reads the hosted account's addresses and key from the settings, and decides which addresses may
 * receive a token. Both configured addresses pass through the same check as takesTokens, so a
 * refused one reads just like an unset one.
 */
#include "account/backend_config.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QHostAddress>

namespace {

std::optional<QUrl> safeAddress(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    return BackendConfig::takesTokens(url) ? std::optional(url) : std::nullopt;
}

} // namespace

bool BackendConfig::takesTokens(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    // QHostAddress parses literal addresses and looks up no names, so "localhost" needs its own
    // comparison.
    const QHostAddress host(url.host());
    return url.scheme() == QStringLiteral("http") && (host.isLoopback() || url.host() == QStringLiteral("localhost"));
}

BackendConfig BackendConfig::fromSettings(const Defaults& defaults)
{
    return {.baseURL = safeAddress(defaults.stringValue(DefaultsKeys::supabaseURL)),
            .anonKey = defaults.stringValue(DefaultsKeys::supabaseAnonKey).value_or(QString()).toUtf8(),
            .siteURL = safeAddress(defaults.stringValue(DefaultsKeys::tavrinSiteURL))};
}

std::optional<QUrl> BackendConfig::address(const std::optional<QUrl>& base, const QString& path)
{
    if (!base)
        return std::nullopt;
    QUrl url = *base;
    QString joined = url.path();
    // Base paths "/api" and "/api/" both join with "v1/user" to "/api/v1/user"; `path` should
    // bring no leading slash.
    if (!joined.endsWith(u'/'))
        joined += u'/';
    url.setPath(joined + path);
    return url;
}
