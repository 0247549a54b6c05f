/*
 * Turns a request body into what to start the clock on; one check after both reads refuses a value
 * of the wrong type.
 */
#include "agentapi/records/timer_start.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<TimerStart> TimerStart::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    TimerStart start{.project = read->text(u"project"_s), .task = read->text(u"task"_s)};
    if (!read->readable())
        return std::nullopt;
    return start;
}
