#pragma once

#include "relay/agent_desk.h"
#include "relay/envelope.h"

#include <QJsonValue>
#include <QObject>

#include <chrono>
#include <expected>
#include <functional>

class ModelContext;
class Project;
class ProjectTask;

namespace MacLink {

class RequestDispatcher;

struct HandOffTiming {
    // How long a task that is not here yet is looked for, and how often.
    std::chrono::milliseconds lookupWindow{15'000};
    std::chrono::milliseconds lookupPause{500};
    // How long the hand-off is given to show, and how often it is looked at.
    std::chrono::milliseconds handOffWindow{50'000};
    std::chrono::milliseconds handOffPause{400};
};

// Hands a task of the bench to a coding agent for the phone, as the bench's
// own "Hand to Agent" does, and answers once it can tell the phone what to
// follow: the branch, the checkout the agent works in and, when the agent
// talks in the chat view, its session. A task that has not synced here yet is
// waited for a while; so is the hand-off, which goes on in the window
// whatever the phone is told.
class PhoneHandOff : public QObject {
    Q_OBJECT

public:
    using Timing = HandOffTiming;

    // What the bench lends.
    struct Bench {
        // Starts handing the task over in the bench window first in line, in
        // the chat view and without the hand-over notice; it names the branch
        // first when the task has none.
        std::function<void(Project& project, ProjectTask& task)> startHandover;
        // Asks for a round of cloud sync, which may bring the task here.
        std::function<void()> askForSync;
    };

    using Reply = std::function<void(std::expected<QJsonValue, LinkError>)>;

    PhoneHandOff(ModelContext& context, AgentDesk& desk, Bench bench, Timing timing = {}, QObject* parent = nullptr);

    // Starts on `request` and calls `reply` once, on this object's thread;
    // the checkouts come from `dispatcher`, which must outlive the run.
    void handToAgent(const HandToAgent& request, const RequestDispatcher& dispatcher, Reply reply);

    // Why the task cannot be handed over to an agent in one of `checkouts`;
    // nothing when it can.
    static std::optional<QString> refusal(const ProjectTask& task, const QList<Checkout>& checkouts);

private:
    friend class HandOffRun;

    ModelContext& m_context;
    AgentDesk& m_desk;
    Bench m_bench;
    Timing m_timing;
};

} // namespace MacLink
