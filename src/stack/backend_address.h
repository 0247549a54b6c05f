#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// An address the hosted account sent (a package's homepage, a release's notes, a
// migration guide) as a link this computer may open: only an http or https
// address with a host; none for anything else, which is never handed to the
// desktop to open.
std::optional<QUrl> openableAddress(const QString& text);
