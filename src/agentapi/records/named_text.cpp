/*
 * Reads a single key, so a wrong type under another key does not spoil the result.
 */
#include "agentapi/records/named_text.h"

#include "agentapi/records/request_body.h"

std::optional<QString> namedText(const QByteArray& body, const QString& key)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    std::optional<QString> text = read->text(key);
    return read->readable() ? text : std::nullopt;
}
