/*
 * Lets the settings replace the status page addresses of platforms, keyed by id. Loading keeps
 * only addresses that pass the check and silently leaves out the rest, so those platforms keep
 * their catalog address when apply() runs.
 */
#include "status/service_hosts.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QHostAddress>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

bool isSafeBase(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    // QHostAddress parses literal addresses and looks nothing up, so the name localhost needs its
    // own comparison.
    return url.scheme() == u"http" && (QHostAddress(url.host()).isLoopback() || url.host() == u"localhost");
}

} // namespace

ServiceHosts ServiceHosts::fromSettings(const Defaults& defaults)
{
    const QJsonObject stored = defaults.objectValue(DefaultsKeys::serviceStatusHosts).value_or(QJsonObject());
    QHash<QString, QUrl> bases;
    for (auto entry = stored.begin(); entry != stored.end(); ++entry) {
        const QUrl url(entry.value().toString(), QUrl::StrictMode);
        if (isSafeBase(url))
            bases.insert(entry.key(), url);
    }
    return ServiceHosts(std::move(bases));
}

ServiceDef ServiceHosts::apply(ServiceDef entry) const
{
    const auto base = m_bases.constFind(entry.id);
    if (base == m_bases.cend())
        return entry;
    // A copy, so the path set below does not alter the stored base.
    QUrl page = *base;
    // A base without a path of its own takes the page's (AWS's "/health/status").
    if (entry.statusPage && (page.path().isEmpty() || page.path() == u"/"))
        page.setPath(QUrl(*entry.statusPage).path());
    const QString address = page.toString(QUrl::StripTrailingSlash);
    entry.statusPage = address;
    // For other kinds only the page address changes here.
    if (entry.source.kind == ServiceSource::Kind::statuspage)
        entry.source.host = address;
    return entry;
}
