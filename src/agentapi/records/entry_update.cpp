/*
 * Decodes a time entry correction in one pass over a RequestBody.
 */
#include "agentapi/records/entry_update.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<EntryUpdate> EntryUpdate::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    const std::optional<QString> entry = read->text(u"entry"_s);
    EntryUpdate update{
        .entry = entry.value_or(QString()),
        .minutes = read->number(u"minutes"_s),
        .day = read->text(u"day"_s),
        .at = read->text(u"at"_s),
        .note = read->text(u"note"_s),
        .project = read->text(u"project"_s),
        .task = read->text(u"task"_s),
    };
    // Tested after every read, since any of them can turn readable false.
    if (!entry || !read->readable())
        return std::nullopt;
    return update;
}
