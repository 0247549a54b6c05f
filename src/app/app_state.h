#pragma once

#include "app/agent_handoff.h"
#include "app/bench_section.h"
#include "app/bench_view.h"
#include "app/bench_window.h"
#include "forge/closed_change.h"
#include "code/workspace/file_request.h"
#include "app/tavrin_tab.h"
#include "app/window_memory.h"
#include "model/stage.h"
#include "model/task_column.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class AppWide;
class Defaults;
class DragWatch;
class Project;
class ProjectTask;
class PullRequestCache;
class TavrinLink;

// The interface state of one bench window: the section, view and tab it shows,
// the open project page, changes view or review gate, the modal that is up,
// what is being dragged, the week shown, the search text, the history that Back
// walks, and the requests one part of the window leaves for another.
//
// Every field has a getter, a setter and a change signal that fires only when
// the value differs. Seven choices outlive the window: their setters write
// them through, changed or not, to the plain settings key and to the window's
// record (see remember()).
class AppState : public QObject {
    Q_OBJECT

public:
    // The create modal that is open.
    enum class Creating { project, task };

    // One point of navigation, as Back returns to it.
    struct Location {
        BenchSection section = BenchSection::planning;
        BenchView view = BenchView::board;
        TavrinTab tab = TavrinTab::packages;
        std::optional<QUuid> project;
        std::optional<QUuid> changes;
        std::optional<QUuid> gateProject;
        std::optional<QString> gatePullRequest;
        std::optional<ClosedChange> gateClosed;

        // What a Back button names as its destination: "change", "changes",
        // "project", or the view, "code" or "stack" by section.
        QString title() const;

        friend bool operator==(const Location&, const Location&) = default;
    };

    // A request from the packages tab: open this project's card with this
    // package in focus.
    struct ProjectFocus {
        QString projectName;
        QUuid packageID;
        friend bool operator==(const ProjectFocus&, const ProjectFocus&) = default;
    };

    // A local branch to open a pull or merge request from.
    struct LocalBranch {
        QString name;
        QUrl checkout;
        qint64 uncommitted = 0;
        friend bool operator==(const LocalBranch&, const LocalBranch&) = default;
    };

    // A request to the code section: a repository (owner "/" name), optionally
    // a branch, a draft for the agent, a terminal command or a task handed to
    // an agent. Each request has an id of its own, so a repeat is seen again.
    struct CodeRequest {
        QString remotePath;
        std::optional<QString> branch;
        std::optional<QString> draft;
        std::optional<QString> terminalCommand;
        std::optional<AgentHandoff::Brief> handoff;
        QUuid id = QUuid::createUuid();
        friend bool operator==(const CodeRequest&, const CodeRequest&) = default;
    };

    // A branch whose change was merged on the forge, for the code section.
    struct MergedBranch {
        QString remotePath;
        QString branch;
        QString mergedHead;
        QString ref;
        QUuid id = QUuid::createUuid();
        friend bool operator==(const MergedBranch&, const MergedBranch&) = default;
    };

    // The notice that a task is on its way to an agent.
    struct Handover {
        QString title;
        QUuid id = QUuid::createUuid();
        friend bool operator==(const Handover&, const Handover&) = default;
    };

    // Back reaches at most this many moves.
    static constexpr qsizetype historyLimit = 50;
    // How long a hand-over notice stays when nothing clears it earlier.
    static constexpr std::chrono::milliseconds handoverNoticeLifetime = std::chrono::seconds(45);
    // How often the drag watch looks at the mouse buttons while one is held.
    static constexpr std::chrono::milliseconds dragPollInterval = std::chrono::milliseconds(80);

    // A new window's state: view, tab and board category from what the window
    // remembers (or, for a window without a record, from what any window chose
    // last); section and project ids from the seed when there is one. Bad or
    // missing values fall back key by key.
    AppState(AppWide& wide, std::optional<WindowMemory> memory, std::optional<BenchWindow::Seed> seed,
             QObject* parent = nullptr);
    ~AppState() override;

    AppWide& wide() const { return m_wide; }
    Defaults& defaults() const { return m_defaults; }

    // The window's memory; none until the window bookkeeping attaches one.
    const std::optional<WindowMemory>& memory() const { return m_memory; }
    void setMemory(std::optional<WindowMemory> memory) { m_memory = std::move(memory); }

    // The remembered text for a key: from the window's record when the state was
    // made with one, else from the plain settings key. A value that is not text
    // counts as none.
    std::optional<QString> recall(QStringView key) const;
    // Writes one remembered value through: the plain key (removed for none) and,
    // with a memory, the window's record.
    void remember(const std::optional<QString>& value, QStringView key);
    // Writes all seven remembered values into the window's record in one go;
    // the plain keys are left alone. Nothing without a memory.
    void rememberAll();

    // ---- The record ----

    BenchView benchView() const { return m_benchView; }
    void setBenchView(BenchView view);
    std::optional<QUuid> boardCategoryID() const { return m_boardCategoryID; }
    void setBoardCategoryID(std::optional<QUuid> id);
    BenchSection benchSection() const { return m_benchSection; }
    void setBenchSection(BenchSection section);
    TavrinTab tavrinTab() const { return m_tavrinTab; }
    void setTavrinTab(TavrinTab tab);
    std::optional<ProjectFocus> projectFocus() const { return m_projectFocus; }
    void setProjectFocus(std::optional<ProjectFocus> focus);
    std::optional<QString> projectCardRequest() const { return m_projectCardRequest; }
    void setProjectCardRequest(std::optional<QString> name);
    std::optional<QUuid> openProjectID() const { return m_openProjectID; }
    void setOpenProjectID(std::optional<QUuid> id);
    std::optional<QUuid> planningProjectID() const { return m_planningProjectID; }
    void setPlanningProjectID(std::optional<QUuid> id);
    QDateTime weekAnchor() const { return m_weekAnchor; }
    void setWeekAnchor(QDateTime anchor);
    // The Back stack, oldest first.
    QList<Location> history() const { return m_history; }
    void setHistory(QList<Location> history);
    // Takes the newest entry off the history (one announced change); none when
    // the history is empty.
    std::optional<Location> popHistory();
    bool isRestoring() const { return m_isRestoring; }
    void setIsRestoring(bool restoring);

    std::optional<QUuid> draggingProjectID() const { return m_draggingProjectID; }
    void setDraggingProjectID(std::optional<QUuid> id);
    std::optional<Stage> overStage() const { return m_overStage; }
    void setOverStage(std::optional<Stage> stage);
    std::optional<QUuid> draggingTaskID() const { return m_draggingTaskID; }
    void setDraggingTaskID(std::optional<QUuid> id);
    std::optional<TaskColumn> overTaskColumn() const { return m_overTaskColumn; }
    void setOverTaskColumn(std::optional<TaskColumn> column);
    std::optional<QDateTime> overPlannedDay() const { return m_overPlannedDay; }
    void setOverPlannedDay(std::optional<QDateTime> day);
    std::optional<QDateTime> draggingFromDay() const { return m_draggingFromDay; }
    void setDraggingFromDay(std::optional<QDateTime> day);
    bool isOverPlanPool() const { return m_isOverPlanPool; }
    void setIsOverPlanPool(bool over);

    std::optional<Creating> creating() const { return m_creating; }
    void setCreating(std::optional<Creating> creating);
    std::optional<QDateTime> creatingForDay() const { return m_creatingForDay; }
    void setCreatingForDay(std::optional<QDateTime> day);
    // None while no search is open; empty text for an open, empty search.
    std::optional<QString> benchQuery() const { return m_benchQuery; }
    void setBenchQuery(std::optional<QString> query);
    // Every increase asks the search field to take the keyboard focus.
    qint64 benchSearchFocus() const { return m_benchSearchFocus; }
    void setBenchSearchFocus(qint64 focus);
    std::optional<QUuid> editingProjectID() const { return m_editingProjectID; }
    void setEditingProjectID(std::optional<QUuid> id);
    std::optional<QUuid> editingTaskID() const { return m_editingTaskID; }
    void setEditingTaskID(std::optional<QUuid> id);
    std::optional<QUuid> taskModalID() const { return m_taskModalID; }
    void setTaskModalID(std::optional<QUuid> id);
    std::optional<QUuid> finishingProjectID() const { return m_finishingProjectID; }
    void setFinishingProjectID(std::optional<QUuid> id);
    std::optional<QUuid> repoPickerProjectID() const { return m_repoPickerProjectID; }
    void setRepoPickerProjectID(std::optional<QUuid> id);
    std::optional<QUuid> openingChangeProjectID() const { return m_openingChangeProjectID; }
    void setOpeningChangeProjectID(std::optional<QUuid> id);
    std::optional<LocalBranch> openingChangeBranch() const { return m_openingChangeBranch; }
    void setOpeningChangeBranch(std::optional<LocalBranch> branch);
    bool deletingBranches() const { return m_deletingBranches; }
    void setDeletingBranches(bool deleting);
    bool deletingWorktrees() const { return m_deletingWorktrees; }
    void setDeletingWorktrees(bool deleting);
    std::optional<QUuid> gateProjectID() const { return m_gateProjectID; }
    void setGateProjectID(std::optional<QUuid> id);
    std::optional<QString> gatePullRequestNodeID() const { return m_gatePullRequestNodeID; }
    void setGatePullRequestNodeID(std::optional<QString> nodeID);
    std::optional<QUuid> changesProjectID() const { return m_changesProjectID; }
    void setChangesProjectID(std::optional<QUuid> id);
    std::optional<ClosedChange> gateClosedChange() const { return m_gateClosedChange; }
    void setGateClosedChange(std::optional<ClosedChange> change);

    std::optional<CodeRequest> codeRequest() const { return m_codeRequest; }
    void setCodeRequest(std::optional<CodeRequest> request);
    std::optional<QString> codeCheckoutRequest() const { return m_codeCheckoutRequest; }
    void setCodeCheckoutRequest(std::optional<QString> path);
    std::optional<MergedBranch> mergedBranch() const { return m_mergedBranch; }
    void setMergedBranch(std::optional<MergedBranch> branch);
    std::optional<FileRequest> fileRequest() const { return m_fileRequest; }
    void setFileRequest(std::optional<FileRequest> request);
    std::optional<QUrl> folderRequest() const { return m_folderRequest; }
    void setFolderRequest(std::optional<QUrl> folder);
    // The checkout the window's code section shows, set by that section: a
    // file of it handed in from outside goes to this window.
    std::optional<QString> shownCheckout() const { return m_shownCheckout; }
    void setShownCheckout(std::optional<QString> folder) { m_shownCheckout = std::move(folder); }
    std::optional<QUuid> peekProjectID() const { return m_peekProjectID; }
    void setPeekProjectID(std::optional<QUuid> id);
    std::optional<QUuid> stackPeekProjectID() const { return m_stackPeekProjectID; }
    void setStackPeekProjectID(std::optional<QUuid> id);
    std::optional<QUrl> webPage() const { return m_webPage; }
    void setWebPage(std::optional<QUrl> page);
    std::optional<Handover> handingOver() const { return m_handingOver; }
    void setHandingOver(std::optional<Handover> handover);
    // A code request that came by a link and waits for the user to confirm it:
    // a link may name any repository and branch, and opening one can make a
    // worktree, so the window asks first (confirmCodeLink, declineCodeLink).
    std::optional<CodeRequest> pendingCodeLink() const { return m_pendingCodeLink; }
    void setPendingCodeLink(std::optional<CodeRequest> request);

    // ---- Navigation and history ----

    // The current point of navigation; locationChanged fires when any of its
    // parts changes.
    Location location() const;
    // The title of the newest history entry; the current view's raw text when
    // the history is empty.
    QString backTitle() const;
    // The main view's report that the window left `old`: keeps the planning
    // project and records the move in the history unless a restore made it.
    void noteLeaving(const Location& old);
    // Shows `location` without recording the move.
    void restore(const Location& location);
    // Empties every modal field.
    void closeModals();
    // Shows a section with no project page, changes view or gate open.
    void openSection(BenchSection section);
    // Opens the review gate on one of a project's cached requests.
    void openGate(const Project& project, const PullRequestCache& request);
    // Shows what a link of the app's scheme names. A code link is not opened
    // until the user confirms it (pendingCodeLink).
    void openLink(const TavrinLink& link);
    // Opens the code link the window is asking about.
    void confirmCodeLink();
    // Drops the code link the window is asking about.
    void declineCodeLink();
    void focusProject(const QString& projectName, const QUuid& packageID);
    // Turns the week plan by `weeks`; the anchor ends on the first moment of a week.
    void shiftWeek(int weeks);
    // Opens the search bar, or gives it the focus again.
    void openSearch();
    void openNewChange(const Project& project, const LocalBranch& branch);

    // ---- Queries, creating and page moves ----

    bool hasOpenModal() const;
    std::optional<QUuid> focusedProjectID() const;
    bool newMakesTask() const;
    bool showsGate() const;
    bool showsGateOrChanges() const;
    bool isOnProjectPage() const;
    void startNew();
    void newTask(std::optional<QDateTime> day = std::nullopt);
    void newProject();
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
    void startHandover(Project& project, ProjectTask& task, bool announce, bool inChat);
    // Builds the agent's brief and the code request for a task that has a
    // branch; the notice goes when the project has no repository or the task no
    // usable branch.
    void handOverTask(const Project& project, const ProjectTask& task, const std::optional<QString>& work,
                      bool inChat);
    // Shows the hand-over notice; it clears itself after a while unless a newer
    // one replaced it.
    void showHandover(const QString& title);
    void setHandoverNoticeLifetime(std::chrono::milliseconds lifetime) { m_noticeLifetime = lifetime; }

    // ---- Drag state ----

    // Watches the mouse buttons from now on and calls `end` once none is
    // pressed, unless the watch is replaced or cancelled first.
    void watchDrag(std::function<void(AppState&)> end);
    void endProjectDrag();
    void endTaskDrag();
    bool isWatchingDrag() const;
    // How the drag watch learns whether any mouse button is held; the
    // platform's pointer state unless replaced.
    void setMouseButtonsProbe(std::function<bool()> anyPressed) { m_anyButtonPressed = std::move(anyPressed); }

Q_SIGNALS:
    void benchViewChanged();
    void boardCategoryIDChanged();
    void benchSectionChanged();
    void tavrinTabChanged();
    void projectFocusChanged();
    void projectCardRequestChanged();
    void openProjectIDChanged();
    void planningProjectIDChanged();
    void weekAnchorChanged();
    void historyChanged();
    void isRestoringChanged();
    void draggingProjectIDChanged();
    void overStageChanged();
    void draggingTaskIDChanged();
    void overTaskColumnChanged();
    void overPlannedDayChanged();
    void draggingFromDayChanged();
    void isOverPlanPoolChanged();
    void creatingChanged();
    void creatingForDayChanged();
    void benchQueryChanged();
    void benchSearchFocusChanged();
    void editingProjectIDChanged();
    void editingTaskIDChanged();
    void taskModalIDChanged();
    void finishingProjectIDChanged();
    void repoPickerProjectIDChanged();
    void openingChangeProjectIDChanged();
    void openingChangeBranchChanged();
    void deletingBranchesChanged();
    void deletingWorktreesChanged();
    void gateProjectIDChanged();
    void gatePullRequestNodeIDChanged();
    void changesProjectIDChanged();
    void gateClosedChangeChanged();
    void codeRequestChanged();
    void codeCheckoutRequestChanged();
    void mergedBranchChanged();
    void fileRequestChanged();
    void folderRequestChanged();
    void peekProjectIDChanged();
    void stackPeekProjectIDChanged();
    void webPageChanged();
    void handingOverChanged();
    void pendingCodeLinkChanged();
    // Any of the eight parts of location() changed.
    void locationChanged();

private:
    using Signal = void (AppState::*)();

    template <class T> void set(T& field, T value, Signal changed);
    template <class T> void setRemembered(T& field, T value, Signal changed, QStringView key);
    void restoreFromMemory(const std::optional<BenchWindow::Seed>& seed);

    AppWide& m_wide;
    Defaults& m_defaults;
    std::optional<WindowMemory> m_memory;
    // Whether recall() reads the window's record or the plain keys, decided once
    // when the state is made.
    bool m_recallsRecord = false;

    BenchView m_benchView = BenchView::board;
    std::optional<QUuid> m_boardCategoryID;
    BenchSection m_benchSection = BenchSection::planning;
    TavrinTab m_tavrinTab = TavrinTab::packages;
    std::optional<ProjectFocus> m_projectFocus;
    std::optional<QString> m_projectCardRequest;
    std::optional<QUuid> m_openProjectID;
    std::optional<QUuid> m_planningProjectID;
    QDateTime m_weekAnchor;
    QList<Location> m_history;
    bool m_isRestoring = false;
    std::optional<QUuid> m_draggingProjectID;
    std::optional<Stage> m_overStage;
    std::optional<QUuid> m_draggingTaskID;
    std::optional<TaskColumn> m_overTaskColumn;
    std::optional<QDateTime> m_overPlannedDay;
    std::optional<QDateTime> m_draggingFromDay;
    bool m_isOverPlanPool = false;
    std::optional<Creating> m_creating;
    std::optional<QDateTime> m_creatingForDay;
    std::optional<QString> m_benchQuery;
    qint64 m_benchSearchFocus = 0;
    std::optional<QUuid> m_editingProjectID;
    std::optional<QUuid> m_editingTaskID;
    std::optional<QUuid> m_taskModalID;
    std::optional<QUuid> m_finishingProjectID;
    std::optional<QUuid> m_repoPickerProjectID;
    std::optional<QUuid> m_openingChangeProjectID;
    std::optional<LocalBranch> m_openingChangeBranch;
    bool m_deletingBranches = false;
    bool m_deletingWorktrees = false;
    std::optional<QUuid> m_gateProjectID;
    std::optional<QString> m_gatePullRequestNodeID;
    std::optional<QUuid> m_changesProjectID;
    std::optional<ClosedChange> m_gateClosedChange;
    std::optional<CodeRequest> m_codeRequest;
    std::optional<QString> m_codeCheckoutRequest;
    std::optional<MergedBranch> m_mergedBranch;
    std::optional<FileRequest> m_fileRequest;
    std::optional<QUrl> m_folderRequest;
    std::optional<QString> m_shownCheckout;
    std::optional<QUuid> m_peekProjectID;
    std::optional<QUuid> m_stackPeekProjectID;
    std::optional<QUrl> m_webPage;
    std::optional<Handover> m_handingOver;
    std::optional<CodeRequest> m_pendingCodeLink;

    QPointer<DragWatch> m_dragWatch;
    std::function<bool()> m_anyButtonPressed;
    std::chrono::milliseconds m_noticeLifetime = handoverNoticeLifetime;
};
