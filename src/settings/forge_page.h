#pragma once

#include "model/provider.h"

#include <QString>
#include <QUrl>

class Defaults;

// What the forge sign-in shows and opens, worked out from values alone.
namespace ForgePage {

// The forge's own web address: GitHub's web address or the GitLab service's
// base address, as configured.
QUrl webAddress(const Defaults& defaults, Provider provider);

// Whether the verification address the forge answered may be opened in the
// browser: only an https page on the forge's own host. Any other address is
// shown for the user to type, never opened.
bool mayOpen(const QUrl& verification, const QUrl& forgeWeb);

// "Type it at " and the address's host and path, the forge's own host
// standing in when the address has none.
QString typeItAt(const QUrl& verification, const QUrl& forgeWeb);

// The explanation shown while the provider is not connected.
QString explanation(Provider provider);

} // namespace ForgePage
