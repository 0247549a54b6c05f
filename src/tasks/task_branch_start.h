#pragma once

#include "forge/sync_service.h"

#include <QString>

#include <functional>
#include <optional>

class Project;
class QObject;

// Starts a task's branch from the head of its repository's default branch:
// in the project's checkout on this computer when there is one, without
// switching its working tree, else on the project's forge. The answer comes
// back on the interface thread, only while the owner given to start() lives.
class TaskBranchStart {
public:
    // The folder of the project's checkout on this computer; none without one.
    using Locate = std::function<std::optional<QString>(const Project&)>;
    // None when the branch was made, else the text to show.
    using Done = std::function<void(std::optional<QString> problem)>;

    // Without a forge factory, as in a window made without the app's forge
    // services, a start that needs the forge says so.
    TaskBranchStart(Locate locate, SyncService::ForgeFactory forge)
        : m_locate(std::move(locate)), m_forge(std::move(forge))
    {}

    void start(const QString& name, const Project& project, QObject* owner, Done done) const;

    // The work in a checkout, blocking: what start() runs on the pool.
    static std::optional<QString> make(const QString& name, const QString& checkout, const QString& defaultBranch);

private:
    Locate m_locate;
    SyncService::ForgeFactory m_forge;
};
