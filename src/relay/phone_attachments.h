#pragma once

#include "relay/link_error.h"
#include "relay/request_records.h"

#include <QDir>
#include <QStringList>

#include <expected>

namespace MacLink {

// Writes the files attached to a message from the phone into a folder of
// that message's own, in "From the phone" under `temporary`, so an agent can
// be given their paths. Answers the files written, in order (a name used
// twice is listed twice and holds the later bytes); nothing is made for no
// attachments. Only the user may reach the folders: one that is another
// user's or open to others is refused, and no file is written through a link
// or over a file someone put there first.
std::expected<QStringList, LinkError> storeAttachments(const QList<Attachment>& attachments,
                                                       const QString& temporary = QDir::tempPath());

} // namespace MacLink
