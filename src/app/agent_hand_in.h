#pragma once

#include "agentapi/http_response.h"
#include "code/workspace/agent_publish.h"
#include "platform/notification_destination.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ForgeServices;
class ModelContext;
class Project;

// An agent handing the work on its branch back for review. The request is
// checked at once (the branch was handed over, its worktree is on it, clean
// and ahead of its base, and the repository is a project's); then, after the
// answer, the branch is pushed, its pull or merge request opened or made
// ready with the agent's summary, the task moved to review and the person
// told. Every failure on that road is told instead; so is a push that left
// nothing on origin, which never reads as ready for review.
namespace AgentHandIn {

struct Request {
    QString branch;
    std::optional<QString> checkout;
    std::optional<QString> summary;
};

// How a hand-in ended, as the user's phones are told.
enum class Outcome { ready, failed };
// Tells the user's phones that the project's hand-in is ready for review,
// with its pull request's node id, or failed; never what the work was.
using TellPhone = std::function<void(Outcome outcome, const QUuid& project, const std::optional<QString>& pull)>;

// What the hand-in works with.
struct Services {
    ModelContext* context = nullptr;
    ForgeServices* forges = nullptr;
    AgentHandoff::Handoffs handoffs;
    // Pushes the branch; runs off the interface thread.
    std::function<AgentHandoff::Published(const AgentHandoff::Handoff&, const QString& worktree,
                                          const QStringList& tokens)>
        publish;
    std::function<void(const QString& title, const QString& body, const NotificationDestination& destination)> notify;
    // None while no phone link runs.
    TellPhone tellPhone;
};

// The body, or none when it is no hand-in request.
std::optional<Request> decode(const QByteArray& body);
// "Codex", "Claude Code" or "The agent", from the caller's client name.
QString agentName(const QString& client);
// The record of the request's branch, with its worktree path: the only one
// on the branch, else the one whose worktree holds the request's checkout.
std::optional<std::pair<QString, AgentHandoff::Handoff>> matchingHandoff(const Request& request,
                                                                         const AgentHandoff::Handoffs& handoffs);
// The live project whose repository the record names, letter case aside.
Project* connectedProject(const AgentHandoff::Handoff& handoff, ModelContext& context);

// Checks and answers; on 202 the rest goes on in the background.
HTTPResponse handle(const QByteArray& body, const QString& client, Services services);

} // namespace AgentHandIn
