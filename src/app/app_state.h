#pragma once

#include "app/bench_drag.h"
#include "app/bench_modals.h"
#include "app/bench_navigation.h"
#include "app/bench_place.h"
#include "app/bench_query.h"
#include "app/bench_window.h"
#include "app/branch_modals.h"
#include "app/code_requests.h"
#include "app/dashboard_requests.h"
#include "app/handover_notice.h"
#include "app/quick_looks.h"
#include "app/review_gate.h"
#include "app/shown_week.h"
#include "app/window_memory.h"
#include "forge/closed_change.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class AppWide;
class Defaults;
class Project;
class ProjectTask;
class PullRequestCache;
class TavrinLink;

// The interface state of one bench window, one part per concern: where the
// window is and what it remembers (place, gate, navigation), its modals and
// quick looks, the search, the week shown, what is being dragged, and the
// requests one part of the window leaves for another. Each part owns its
// fields, each with a getter, a setter and a change signal that fires only
// when the value differs; this type holds the moves that span several parts.
class AppState : public QObject {
    Q_OBJECT

public:
    // A new window's state: see BenchPlace for what it starts on.
    AppState(AppWide& wide, std::optional<WindowMemory> memory, std::optional<BenchWindow::Seed> seed,
             QObject* parent = nullptr);
    ~AppState() override;

    AppWide& wide() const { return m_wide; }
    Defaults& defaults() const;

    BenchPlace& place() { return m_place; }
    const BenchPlace& place() const { return m_place; }
    ReviewGate& gate() { return m_gate; }
    const ReviewGate& gate() const { return m_gate; }
    BenchNavigation& navigation() { return m_navigation; }
    const BenchNavigation& navigation() const { return m_navigation; }
    BenchModals& modals() { return m_modals; }
    const BenchModals& modals() const { return m_modals; }
    BranchModals& branchModals() { return m_branchModals; }
    const BranchModals& branchModals() const { return m_branchModals; }
    QuickLooks& looks() { return m_looks; }
    const QuickLooks& looks() const { return m_looks; }
    BenchQuery& search() { return m_search; }
    const BenchQuery& search() const { return m_search; }
    ShownWeek& week() { return m_week; }
    const ShownWeek& week() const { return m_week; }
    DashboardRequests& dashboardRequests() { return m_dashboardRequests; }
    const DashboardRequests& dashboardRequests() const { return m_dashboardRequests; }
    CodeRequests& codeRequests() { return m_codeRequests; }
    const CodeRequests& codeRequests() const { return m_codeRequests; }
    HandoverNotice& handover() { return m_handover; }
    const HandoverNotice& handover() const { return m_handover; }
    BenchDrag& drag() { return m_drag; }
    const BenchDrag& drag() const { return m_drag; }
    // Every part, for a view that follows each announced change of the
    // window's state whichever part makes it.
    QList<QObject*> parts();

    // ---- Navigation ----

    // Shows `location` without recording the move.
    void restore(const BenchLocation& location);
    // Empties every modal and quick look, and answers a waiting code link
    // with no.
    void closeModals();
    // Shows a section with no project page, changes view or gate open.
    void openSection(BenchSection section);
    // Opens the review gate on one of a project's cached requests.
    void openGate(const Project& project, const PullRequestCache& request);
    // Shows what a link of the app's scheme names. A code link is not opened
    // until the user confirms it (CodeRequests::pendingCodeLink).
    void openLink(const TavrinLink& link);
    // Opens the code link the window is asking about.
    void confirmCodeLink();
    // Drops the code link the window is asking about.
    void declineCodeLink();
    void focusProject(const QString& projectName, const QUuid& packageID);

    // ---- Queries, creating and page moves ----

    bool hasOpenModal() const;
    std::optional<QUuid> focusedProjectID() const;
    bool newMakesTask() const;
    bool showsGateOrChanges() const;
    bool isOnProjectPage() const;
    void startNew();
    void closeProject();
    void openChanges(const Project& project);
    void openClosedChange(const Project& project, const ClosedChange& change);
    void closeGate();

    // ---- Requests into the code section and hand-over ----

    // Opens the project's repository in the code section; nothing when the
    // project has no repository or the branch is no valid branch name.
    void openInCode(const Project& project, const std::optional<QString>& branch = std::nullopt,
                    const std::optional<QString>& draft = std::nullopt);
    // Starts handing a task to a coding agent in this window: shows the notice,
    // moves a task in to-do or review to doing, and names its branch first
    // when it has none. A name that git would refuse is neither kept nor used.
    enum class Notice { shown, quiet };
    // Where the agent that takes the task works.
    enum class AgentView { terminal, chat };
    void startHandover(Project& project, ProjectTask& task, Notice notice, AgentView view);
    // Builds the agent's brief and the code request for a task that has a
    // branch; the notice goes when the project has no repository or the task no
    // usable branch.
    void handOverTask(const Project& project, const ProjectTask& task, const std::optional<QString>& work,
                      AgentView view);

private:
    AppWide& m_wide;
    BenchPlace m_place;
    ReviewGate m_gate;
    BenchNavigation m_navigation{m_place, m_gate};
    BenchModals m_modals;
    BranchModals m_branchModals;
    QuickLooks m_looks;
    BenchQuery m_search;
    ShownWeek m_week;
    DashboardRequests m_dashboardRequests;
    CodeRequests m_codeRequests;
    HandoverNotice m_handover;
    BenchDrag m_drag;
};
