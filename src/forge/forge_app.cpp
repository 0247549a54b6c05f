/*
 * Builds a provider's OAuth application from the settings and names forges for display. `of`
 * resolves the configured address once and derives both sign-in endpoints and the host in the
 * registration hint from it, so the three cannot point at different servers.
 */
#include "forge/forge_app.h"

#include "forge/configured_address.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

namespace {

QString configuredClientID(const Defaults& defaults, QStringView key, QStringView absent)
{
    // Trimming comes before the emptiness test, so a client ID of nothing but spaces counts as
    // absent.
    const QString stored = defaults.stringValue(key).value_or(QString()).trimmed();
    return stored.isEmpty() ? absent.toString() : stored;
}

// Replaces the address's own path, unlike `appended`: a base with path "/x" loses it.
QUrl withPath(QUrl url, const QString& path)
{
    url.setPath(path);
    return url;
}

// The base address with a relative path appended under its own path.
QUrl appended(QUrl url, const QString& path)
{
    // A GitLab served under "/git" keeps that prefix: "/git" and "/git/" both give
    // "/git/oauth/token". `path` must come without a leading slash.
    QString base = url.path();
    if (!base.endsWith(u'/'))
        base += u'/';
    url.setPath(base + path);
    return url;
}

} // namespace

ForgeApp ForgeApp::of(Provider provider, const Defaults& defaults)
{
    switch (provider) {
    case Provider::github: {
        const QUrl web = configuredAddress(defaults, DefaultsKeys::githubWebURL, DefaultsKeys::githubWebURLAbsent);
        return ForgeApp{
            .provider = provider,
            .clientID = configuredClientID(defaults, DefaultsKeys::githubClientID, DefaultsKeys::githubClientIDAbsent),
            .scope = {},
            .deviceCodeURL = withPath(web, QStringLiteral("/login/device/code")),
            .accessTokenURL = withPath(web, QStringLiteral("/login/oauth/access_token")),
            .registrationHint = QStringLiteral("the Tavrin GitHub App's settings page on ") + web.host(),
        };
    }
    case Provider::gitlab: {
        const QUrl base = configuredAddress(defaults, DefaultsKeys::gitlabBaseURL, DefaultsKeys::gitlabBaseURLAbsent);
        return ForgeApp{
            .provider = provider,
            .clientID = configuredClientID(defaults, DefaultsKeys::gitlabClientID, DefaultsKeys::gitlabClientIDAbsent),
            .scope = QStringLiteral("api"),
            .deviceCodeURL = appended(base, QStringLiteral("oauth/authorize_device")),
            .accessTokenURL = appended(base, QStringLiteral("oauth/token")),
            .registrationHint =
                QStringLiteral("the Tavrin application under Edit profile → Applications on ") + base.host(),
        };
    }
    }
    // Reached only for a value that no case names; the result then has an empty client ID and
    // empty URLs.
    return {};
}

QString forgeDisplayName(Provider provider)
{
    switch (provider) {
    case Provider::github:
        return QStringLiteral("GitHub");
    case Provider::gitlab:
        return QStringLiteral("GitLab");
    }
    return {};
}
