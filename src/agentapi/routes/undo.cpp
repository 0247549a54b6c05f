/*
 * Undoes the client's own latest change, saves the result and answers with the summary of what was
 * undone.
 */
#include "agentapi/agent_api.h"

#include "agentapi/agent_changes.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

HTTPResponse AgentAPI::undo(const QString& client)
{
    // With no change log set, the client is told the same as when it has nothing to undo.
    const std::optional<AgentChanges::Undo> outcome = changes ? changes->undoLast(client) : std::nullopt;
    if (!outcome)
        return HTTPResponse::error(u"Nothing of yours to undo since Tavrin started."_s, 404);
    if (outcome->refusal)
        return HTTPResponse::error(*outcome->refusal, 409);
    if (auto saved = saveWrite(); !saved) {
        // The undo didn't reach the store, so the change is handed back to the log by its id and
        // not lost to a later undo.
        changes->reinstate(outcome->change.id);
        return saved.error();
    }
    return HTTPResponse::json(QJsonObject{{u"undone"_s, outcome->change.summary}});
}
