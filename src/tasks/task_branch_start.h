#pragma once

#include <QString>

#include <functional>
#include <optional>

class Project;
class QObject;

// Starts a task's branch in its project's checkout, from the head of the
// repository's default branch, without switching the working tree. git runs on
// the thread pool; the answer comes back on the interface thread, only while
// the owner given to start() lives.
class TaskBranchStart {
public:
    // The folder of the project's checkout on this computer; none without one.
    using Locate = std::function<std::optional<QString>(const Project&)>;
    // None when the branch was made, else the text to show.
    using Done = std::function<void(std::optional<QString> problem)>;

    explicit TaskBranchStart(Locate locate) : m_locate(std::move(locate)) {}

    void start(const QString& name, const Project& project, QObject* owner, Done done) const;

    // The work itself, blocking: what start() runs on the pool.
    static std::optional<QString> make(const QString& name, const QString& checkout, const QString& defaultBranch);

private:
    Locate m_locate;
};
