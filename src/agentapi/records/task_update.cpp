/*
 * Decodes the changes to a task. No member is required, so an empty JSON object gives an update
 * with nothing set.
 */
#include "agentapi/records/task_update.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<AgentAPI::TaskUpdate> AgentAPI::TaskUpdate::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    TaskUpdate update{
        .title = read->text(u"title"_s),
        .note = read->text(u"note"_s),
        .addToNote = read->text(u"addToNote"_s),
        .newNote = read->text(u"newNote"_s),
        .priority = read->text(u"priority"_s),
        .kind = read->text(u"kind"_s),
        .due = read->text(u"due"_s),
        .repeatsEvery = read->integer(u"repeatsEvery"_s),
        .column = read->text(u"column"_s),
        .branch = read->text(u"branch"_s),
    };
    // One misfit, such as a number for the title, discards the whole update, so no partial change
    // gets through.
    if (!read->readable())
        return std::nullopt;
    return update;
}
