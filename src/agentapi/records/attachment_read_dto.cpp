/*
 * Writes one attachment's content as JSON, with pictures nested as objects of their own.
 */
#include "agentapi/records/attachment_read_dto.h"

#include "agentapi/records/json_list.h"

using namespace Qt::StringLiterals;

QJsonObject AgentAPI::AttachmentReadDTO::Picture::toJson() const
{
    // JSON has no binary type; Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    return {{u"mimeType"_s, mimeType}, {u"base64"_s, QString::fromLatin1(bytes.toBase64())}};
}

QJsonObject AgentAPI::AttachmentReadDTO::toJson() const
{
    QJsonObject object{{u"task"_s, task}, {u"name"_s, name}, {u"path"_s, path}, {u"bytes"_s, bytes}};
    insertPresent(object, u"text"_s, text);
    insertPresent(object, u"truncated"_s, truncated);
    insertPresent(object, u"pages"_s, pages);
    // An empty list still writes the key; only an unset one omits it.
    if (images)
        object.insert(u"images"_s, jsonList(*images));
    insertPresent(object, u"note"_s, note);
    return object;
}
