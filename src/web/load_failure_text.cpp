#include "web/load_failure_text.h"

namespace {

// The engine's network error codes the browser names; the rest are said
// alike.
QString networkWords(int code)
{
    switch (code) {
    case -7:
    case -118:
        return QStringLiteral("The site took too long to answer.");
    case -100:
    case -101:
        return QStringLiteral("The connection to the site was cut off.");
    case -102:
        return QStringLiteral("The site refused the connection.");
    case -104:
    case -109:
        return QStringLiteral("The site could not be reached.");
    case -105:
    case -137:
        return QStringLiteral("The site's address could not be found.");
    case -106:
        return QStringLiteral("This computer is not connected to the internet.");
    case -310:
        return QStringLiteral("The site kept sending the page on to another address, round in a circle.");
    case -324:
        return QStringLiteral("The site sent nothing back.");
    default:
        return QStringLiteral("The page could not be loaded.");
    }
}

} // namespace

namespace LoadFailureText {

QString of(const WebEngineView::Failure& failure)
{
    switch (failure.kind) {
    case WebEngineView::Failure::Kind::status:
        return QStringLiteral("The server answered with status %1.").arg(failure.code);
    case WebEngineView::Failure::Kind::certificate:
        return QStringLiteral("The site's certificate is not one this computer trusts.");
    case WebEngineView::Failure::Kind::network:
        break;
    }
    return networkWords(failure.code);
}

} // namespace LoadFailureText
