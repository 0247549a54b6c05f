#include "web/link_policy.h"

namespace {

bool isWebScheme(const QString& scheme)
{
    return scheme == u"http" || scheme == u"https";
}

// What a page loads itself: the web, and the addresses pages make of their
// own content.
bool loadsInPage(const QString& scheme)
{
    return isWebScheme(scheme) || scheme == u"about" || scheme == u"blob" || scheme == u"data";
}

} // namespace

namespace LinkPolicy {

const QStringList& signedInHosts()
{
    static const QStringList hosts{QStringLiteral("github.com"), QStringLiteral("gitlab.com"),
                                   QStringLiteral("vercel.com")};
    return hosts;
}

QString forgeHost(Provider provider)
{
    switch (provider) {
    case Provider::github:
        return signedInHosts().at(0);
    case Provider::gitlab:
        return signedInHosts().at(1);
    }
    return {};
}

bool isSignedInSite(const QUrl& url)
{
    if (url.scheme().toLower() != u"https")
        return false;
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return false;
    return std::ranges::any_of(signedInHosts(), [&host](const QString& kept) {
        return host == kept || host.endsWith(u'.' + kept);
    });
}

Step step(const WebEngineView::Navigation& navigation, SignIn signIn)
{
    const QString scheme = navigation.url.scheme().toLower();
    if (scheme.isEmpty())
        return Step::allow;
    if (loadsInPage(scheme)) {
        // Frames inside a signed-in page load freely; only its own address
        // stays on the kept sites.
        if (signIn == SignIn::none || navigation.frame == WebEngineView::Frame::inner)
            return Step::allow;
        return isWebScheme(scheme) && !isSignedInSite(navigation.url) ? Step::leave : Step::allow;
    }
    // Redirects, scripts and frames that reach for another scheme are dropped;
    // only the user's own click may take a link outside.
    if (navigation.trigger == WebEngineView::Trigger::click && navigation.frame == WebEngineView::Frame::main)
        return Step::outside;
    return Step::cancel;
}

} // namespace LinkPolicy
