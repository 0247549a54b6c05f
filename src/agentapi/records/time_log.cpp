/*
 * Turns a request body into a time log and refuses the whole body when one part can't be used.
 */
#include "agentapi/records/time_log.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<AgentAPI::TimeLog> AgentAPI::TimeLog::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    const std::optional<double> minutes = read->number(u"minutes"_s);
    TimeLog log{
        .project = read->text(u"project"_s),
        .task = read->text(u"task"_s),
        .minutes = minutes.value_or(0),
        .day = read->text(u"day"_s),
        .at = read->text(u"at"_s),
        .note = read->text(u"note"_s),
    };
    // Missing minutes are refused here, so the 0 put in for them above never reaches a caller.
    if (!minutes || !read->readable())
        return std::nullopt;
    return log;
}
