#include "screenkit/link_routing.h"

#include "app/app_state.h"
#include "app/tavrin_link.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLinks, "com.brindlecove.Tavrin.links")

namespace {

// The opener asks before anything that is no web address, and refuses what
// names this computer, so only a web address or an allowed link comes here.
AddressOpener::Launch route(AppState& state)
{
    return [&state, outside = LinkRouting::launcher(state)](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == u"http" || scheme == u"https")
            state.looks().setWebPage(url);
        else
            outside(url);
    };
}

} // namespace

AddressOpener LinkRouting::opener(AppState& state)
{
    return AddressOpener(route(state));
}

AddressOpener LinkRouting::opener(AppState& state, AddressOpener::Ask ask)
{
    return AddressOpener(route(state), std::move(ask));
}

AddressOpener::Launch LinkRouting::launcher(AppState& state)
{
    return [&state](const QUrl& url) {
        if (url.scheme().toLower() != QLatin1StringView(TavrinLink::scheme)) {
            QDesktopServices::openUrl(url);
            return;
        }
        const auto link = TavrinLink::parse(url);
        if (!link) {
            qCInfo(lcLinks, "Refused a link: %s", qPrintable(link.error()));
            return;
        }
        state.openLink(*link);
    };
}
