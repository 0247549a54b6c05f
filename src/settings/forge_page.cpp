/*
 * Gives the sign-in its per-forge facts: the forge's web address, whether a verification page may
 * be opened, and the texts shown with the code. The functions keep no state.
 */
#include "settings/forge_page.h"

#include "forge/configured_address.h"
#include "forge/forge_app.h"
#include "platform/defaults_keys.h"

namespace ForgePage {

QUrl webAddress(const Defaults& defaults, Provider provider)
{
    switch (provider) {
    case Provider::github:
        return configuredAddress(defaults, DefaultsKeys::githubWebURL, DefaultsKeys::githubWebURLAbsent);
    case Provider::gitlab:
        return configuredAddress(defaults, DefaultsKeys::gitlabBaseURL, DefaultsKeys::gitlabBaseURLAbsent);
    }
    // Reached for a value outside the enum. The empty address has no host, so mayOpen() refuses
    // every page against it.
    return {};
}

bool mayOpen(const QUrl& verification, const QUrl& forgeWeb)
{
    return verification.isValid() && verification.scheme() == u"https" && verification.userInfo().isEmpty() &&
           !verification.host().isEmpty() && verification.host().compare(forgeWeb.host(), Qt::CaseInsensitive) == 0 &&
           verification.port(443) == forgeWeb.port(443);
}

QString typeItAt(const QUrl& verification, const QUrl& forgeWeb)
{
    const QString host = verification.host().isEmpty() ? forgeWeb.host() : verification.host();
    return QStringLiteral("Type it at ") + host + verification.path();
}

QString explanation(Provider provider)
{
    const QString start = forgeDisplayName(provider) +
                          QStringLiteral(" gives you a short code to type into your browser. Tavrin never sees your "
                                         "password \u2014 what comes back is a token, and it goes into the keyring.");
    switch (provider) {
    case Provider::github:
        return start + QStringLiteral(" It needs the \u201Crepo\u201D scope, which is full repository control; there is no "
                                      "narrower one that reaches private issues and pull requests.");
    case Provider::gitlab:
        return start + QStringLiteral(" It needs the \u201Capi\u201D scope \u2014 \u201Cread_api\u201D covers the reading but cannot "
                                      "merge, and merging is what the gate is for.");
    }
    return start;
}

} // namespace ForgePage
