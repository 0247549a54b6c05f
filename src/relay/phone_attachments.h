#pragma once

#include "platform/cache_folder.h"
#include "relay/link_error.h"
#include "relay/request_records.h"

#include <QString>
#include <QStringList>

#include <expected>

namespace MacLink {

// Writes the files attached to a message from the phone into a folder of
// that message's own, in "From the phone" under `temporary`, so an agent can
// be given their paths. Answers the files written, in order (a name used
// twice is listed twice and holds the later bytes); nothing is made for no
// attachments. Only the user may reach the folders: one that is another
// user's or open to others is refused, and no file is written through a link
// or over a file someone put there first. `temporary` is made (0700) when
// missing; it is the app's cache folder, the user's own, since the system's
// temporary folder is shared by every user and a "From the phone" another
// user made there first would refuse this user's files for good.
std::expected<QStringList, LinkError> storeAttachments(const QList<Attachment>& attachments,
                                                       const QString& temporary = cacheFolder());

} // namespace MacLink
