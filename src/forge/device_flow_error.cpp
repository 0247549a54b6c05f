/*
 * Turns a refused device-flow sign-in into one sentence for the user. Known codes are tested
 * first, each with advice that fits it; any other code falls back to the forge's own description,
 * and without one to the bare code.
 */
#include "forge/device_flow_error.h"

#include "forge/forge_app.h"

QString DeviceFlowError::message(const Defaults& defaults) const
{
    const QString forge = forgeDisplayName(provider);
    if (code == u"device_flow_disabled")
        return QStringLiteral("Device flow is switched off for this app. Turn it on in its settings on ") + forge +
               QStringLiteral(", then try again.");
    if (code == u"incorrect_client_credentials" || code == u"invalid_client")
        return forge + QStringLiteral(" does not recognise this client ID. Check it against ") +
               ForgeApp::of(provider, defaults).registrationHint + u'.';
    if (code == u"unauthorized_client")
        return QStringLiteral("This application is not allowed to use the device flow. On ") + forge +
               QStringLiteral(" it has to list \u201Cdevice_code\u201D among its grant types.");
    if (code == u"invalid_scope")
        return forge + QStringLiteral(" refused the scope this asked for.");
    if (code == u"unsupported_grant_type" || code == u"incorrect_device_code")
        return forge + QStringLiteral(" rejected the code. Starting over will get a fresh one.");
    if (code == u"invalid_response")
        return forge + QStringLiteral(" replied with something unreadable. Trying again is usually enough.");
    // Reached only by codes without a sentence above, so a description sent with "invalid_scope"
    // is not shown. "http_503" with a body shows that body; without one it ends as "GitHub refused
    // the request: http_503."
    if (description)
        return *description;
    return forge + QStringLiteral(" refused the request: ") + code + u'.';
}
