#include "web/link_routing.h"

#include "app/app_state.h"
#include "app/tavrin_link.h"
#include "web/outside_links.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLinks, "tavrin.links")

namespace LinkRouting {

void open(AppState& state, const OutsideLinks& outside, const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        state.setWebPage(url);
    else
        outside.open(url);
}

} // namespace LinkRouting

AddressOpener::Launch LinkRouting::launcher(AppState& state)
{
    return [&state](const QUrl& url) {
        if (url.scheme().toLower() != QLatin1StringView(TavrinLink::scheme)) {
            QDesktopServices::openUrl(url);
            return;
        }
        const auto link = TavrinLink::parse(url);
        if (!link) {
            qCInfo(lcLinks, "Refused a link from a page: %s", qPrintable(link.error()));
            return;
        }
        state.openLink(*link);
    };
}

OutsideLinks LinkRouting::outsideLinks(AppState& state)
{
    return OutsideLinks(AddressOpener(launcher(state)));
}
