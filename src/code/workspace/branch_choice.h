#pragma once

#include "git/git_branches.h"
#include "model/branch_prefix.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class BranchWork;
class CheckoutAgents;
class RepositoryCheckouts;
class ModelContext;
class Project;
class ProjectTask;

// What the location picker asks of a branch: choosing one, naming a new one
// and making one for a task, with a confirmation first when a coding agent
// works in the checkout. The switch itself is the workspace's. A task gets
// its branch name only once the window is on that branch, so a refused
// switch leaves the task as it was and offers it again; the notice says why.
class BranchChoice : public QObject {
    Q_OBJECT

public:
    // A switch that waits for the user's word, for an agent works here.
    struct Pending {
        QString name;
        GitBranches::Creating creating = GitBranches::Creating::no;

        friend bool operator==(const Pending&, const Pending&) = default;
    };
    enum class Answer { newWorktree, switchAnyway, cancel };

    // Tasks offered for a new branch: at most this many.
    static constexpr qsizetype offeredLimit = 15;

    // The choice of the current checkout of `checkouts`, made through `work`;
    // all four outlive it.
    BranchChoice(BranchWork& work, const RepositoryCheckouts& checkouts, const CheckoutAgents& agents,
                 ModelContext& context, QObject* parent = nullptr);

    // Switches to `name`, made from the checkout's state when created. A
    // branch another checkout has opens that checkout; changed files refuse
    // at once; an agent at work asks first.
    void requestSwitch(const QString& name, GitBranches::Creating creating);
    // "Create and Switch" of the naming alert: the typed name trimmed, its
    // inner spaces made "-"; an empty one does nothing.
    void createNamedBranch(const QString& typed);
    // Makes and switches to the branch named after the task under
    // `prefix`; a task whose name comes out empty is left alone.
    void branchForTask(ProjectTask& task, BranchPrefix prefix);
    // The project's live tasks without a branch and not done, the first
    // `offeredLimit` of them.
    static QList<ProjectTask*> offeredTasks(const Project& project);

    const std::optional<Pending>& pending() const { return m_pending; }
    // The confirmation's buttons; each ends it.
    void answer(Answer answer);
    // "Made from <branch>, and switched to here." for the naming alert.
    QString namingMessage() const;

Q_SIGNALS:
    void pendingChanged();

private:
    // `task`, when there is one, is what the branch is for: it takes the
    // name once the switch succeeded.
    void request(const Pending& wanted, const std::weak_ptr<ProjectTask>& task);
    void run(const Pending& wanted, const std::weak_ptr<ProjectTask>& task);
    void setPending(const std::optional<Pending>& pending, const std::weak_ptr<ProjectTask>& task);

    BranchWork& m_work;
    const RepositoryCheckouts& m_checkouts;
    const CheckoutAgents& m_agents;
    ModelContext& m_context;
    std::optional<Pending> m_pending;
    std::weak_ptr<ProjectTask> m_pendingTask;
};
