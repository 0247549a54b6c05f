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
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || !url.userInfo().isEmpty())
        return std::nullopt;
    if (url.scheme() == QStringLiteral("https"))
        return url;
    const QHostAddress host(url.host());
    if (url.scheme() == QStringLiteral("http") && (host.isLoopback() || url.host() == QStringLiteral("localhost")))
        return url;
    return std::nullopt;
}

} // namespace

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
    if (!joined.endsWith(u'/'))
        joined += u'/';
    url.setPath(joined + path);
    return url;
}
