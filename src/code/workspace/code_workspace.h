#pragma once

#include "code/search/code_search.h"
#include "code/workspace/active_file_share.h"
#include "code/workspace/branch_work.h"
#include "code/workspace/checkout_agents.h"
#include "code/workspace/checkout_files.h"
#include "code/workspace/checkout_log.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/checkout_switch.h"
#include "code/workspace/clone_discovery.h"
#include "code/workspace/code_layout.h"
#include "code/workspace/workspace_requests.h"
#include "code/workspace/code_view_choices.h"
#include "code/workspace/drafts.h"
#include "code/workspace/file_naming.h"
#include "code/workspace/file_show.h"
#include "code/workspace/handoff_store.h"
#include "code/workspace/item_follow.h"
#include "code/workspace/item_trash.h"
#include "code/workspace/language_tools.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/outside_changes.h"
#include "code/workspace/replace_runs.h"
#include "code/workspace/repo_links.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/repository_opening.h"
#include "code/workspace/seen_marks.h"
#include "code/workspace/tab_issues.h"
#include "code/workspace/tab_opening.h"
#include "code/workspace/tab_saving.h"
#include "code/workspace/task_handover.h"
#include "code/workspace/tree_folders.h"
#include "code/workspace/turn_publish.h"
#include "code/workspace/workspace_messages.h"
#include "git/source_control.h"
#include "platform/debounce.h"
#include "platform/folder_watcher.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The model behind one window's code section: the open repository and its
// current checkout, with the parts that each own one concern of it (the
// scan, the tabs and their files, saving, outside changes, the tree's
// folders and items, the agents, hand-overs and publishing). It composes the
// parts, opens checkouts across them, and answers for them to the app and
// the code screens. It lives on the interface thread.
class CodeWorkspace : public QObject, private CheckoutSwitch, private FileShow {
    Q_OBJECT

public:
    // The waits the workspace keeps, so tests can shorten them and set the
    // time.
    struct Timing {
        // A draft is written this long after the last edit, or twice as
        // long after the first edit it does not hold yet.
        std::chrono::milliseconds draftDelay{1000};
        Debounce::Sleep draftSleep = Debounce::sleepOnTimer;
        // A waiting outside change merges once its file was quiet this long.
        std::chrono::milliseconds quiet{5000};
        // A tab's syntax check runs this long after its last edit.
        std::chrono::milliseconds checkDelay{600};
        FolderWatcher::Options watcher;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    using TabKind = TabOpening::TabKind;
    using Asker = TabOpening::Asker;
    using SidebarMode = CodeViewChoices::SidebarMode;
    using TreeScope = TreeFolders::TreeScope;
    using Naming = FileNaming::Naming;
    using NamingEnd = FileNaming::NamingEnd;
    using TrashQuestion = ItemTrash::TrashQuestion;
    using SaveAnswer = TabSaving::SaveAnswer;

    // Settings are read from and written to `defaults`, which must outlive
    // the workspace.
    CodeWorkspace(Defaults& defaults, Drafts drafts, QObject* parent = nullptr);
    CodeWorkspace(Defaults& defaults, Drafts drafts, Timing timing, QObject* parent = nullptr);
    ~CodeWorkspace() override;

    // Every code workspace that still exists (one per bench window), the
    // oldest first. Read on the interface thread.
    static const QList<CodeWorkspace*>& live();

    // The parts, for what the forwarders below do not cover.
    CodeLayout& layout() { return m_layout; }
    // The search across the current checkout's files. It runs again when a
    // checkout opens and, while it has a query, whenever a new scan arrives.
    CodeSearch& search() { return m_search; }
    // The linked repositories. When the open one is unlinked, here or in
    // another window, it closes and the first link left opens.
    RepoLinks& repoLinks() { return m_repoLinks; }
    const RepoLinks& repoLinks() const { return m_repoLinks; }
    // What the last look for clones found; linking or unlinking a repository
    // looks again.
    CloneDiscovery& cloneDiscovery() { return m_cloneDiscovery; }
    const CloneDiscovery& cloneDiscovery() const { return m_cloneDiscovery; }
    RepositoryCheckouts& repositoryCheckouts() { return m_checkouts; }
    const RepositoryCheckouts& repositoryCheckouts() const { return m_checkouts; }
    // Which linked repository the window shows, and what the app asks the
    // code section to show.
    RepositoryOpening& repositories() { return m_repositories; }
    const RepositoryOpening& repositories() const { return m_repositories; }
    WorkspaceRequests& requests() { return m_requests; }
    const WorkspaceRequests& requests() const { return m_requests; }
    CheckoutAgents& agents() { return m_agents; }
    SeenMarks& seenMarks() { return m_seen; }
    // The current checkout's branches and the work on them: switching,
    // making a worktree, removing a merged one's.
    BranchWork& branchWork() { return m_branchWork; }
    const BranchWork& branchWork() const { return m_branchWork; }
    // The app's hand-off records by worktree path, shared with every window.
    HandoffStore& handoffs() const { return m_handoffs; }
    TaskHandover& handover() { return m_handover; }
    // What the agent is told of the file in front of the user.
    ActiveFileShare& activeFileShare() { return m_share; }
    // The tree's open and made folders.
    TreeFolders& treeFolders() { return m_folders; }
    // The current checkout's files as the scan and the disk know them.
    const CheckoutFiles& checkoutFiles() const { return m_files; }
    // The current checkout's tree scan and its watcher.
    CheckoutScan& checkoutScan() { return m_checkoutScan; }
    const CheckoutScan& checkoutScan() const { return m_checkoutScan; }
    // The window's git picture of the current checkout, which the code view
    // keeps read, and the git operations started from the code section.
    SourceControl& git() { return m_git; }
    const SourceControl& git() const { return m_git; }
    // What a push of the open repository may send: the token of the login
    // that reaches it; set by the window. Nothing is sent without it.
    std::function<void(const QObject* context, TurnPublish::TokensDone done)> pushTokens;
    // The open tabs. Selecting one marks its file seen and shares it with the
    // agent; one that closes leaves its language server.
    OpenTabs& openTabs() { return m_openTabs; }
    const OpenTabs& openTabs() const { return m_openTabs; }
    TabIssues& tabIssues() { return m_issues; }
    TabSaving& tabSaving() { return m_saving; }
    OutsideChanges& outsideChanges() { return m_outside; }
    ItemTrash& itemTrash() { return m_trash; }
    ReplaceRuns& replaceRuns() { return m_replace; }
    // The language servers of the current checkout, whether the open
    // repository may run them, and the issues they find in the tabs.
    LanguageTools& languageTools() { return m_languageTools; }
    const LanguageTools& languageTools() const { return m_languageTools; }

    // Files that lead outside the checkout open here, in a window of their
    // own; set by the window. Nothing opens without it.
    std::function<void(const QString& file)> openLooseFile;

    // Makes `folder` the current checkout. Dirty tabs are saved first; at
    // the first that cannot be, that tab is selected and nothing changes
    // (false). Otherwise the tabs of the previous checkout go, a scanner and
    // a folder watcher start, the first scan restores the checkout's stored
    // tabs and the tabs that have drafts, and the branch list loads.
    bool openCheckout(const QString& folder) override;
    // Saves every dirty tab; at the first that fails, selects it (false).
    bool saveDirtyTabs() override;
    // What a change on disk may have touched: the tree, the checkouts and
    // the branches.
    void refresh();

    void open(const QString& path, TabKind kind, Asker asker = Asker::user) { m_opening.open(path, kind, asker); }
    void openAt(const QString& path, int line, TextRange range) { m_opening.openAt(path, line, range); }
    void stepChangedFile(int step) { m_opening.stepChangedFile(step); }
    void reopenClosedTab() { m_opening.reopenClosedTab(); }
    void openInNewWindow(OpenFile* tab) { m_opening.openInNewWindow(tab); }

    // Asks for a new shell of the checkout in `folder` (relative to the
    // checkout, empty for its top), with `text` typed in but not sent: the
    // code section's terminals start it. Nothing without a checkout.
    void openTerminal(const QString& folder, const std::optional<QString>& text = std::nullopt);
    // The time the workspace counts the quiet time from.
    QDateTime now() const { return m_timing.now(); }

    // What the parts answer, asked of the workspace by the screens.
    const std::optional<QString>& notice() const { return m_messages.notice(); }
    void dismissNotice() { m_messages.setNotice(std::nullopt); }
    // Shows a one-line message in the code view.
    void tell(const QString& notice, WorkspaceMessages::Lead lead = WorkspaceMessages::Lead::none)
    {
        m_messages.setNotice(notice, lead);
    }
    WorkspaceMessages::Lead noticeLead() const { return m_messages.noticeLead(); }
    const std::optional<QString>& problem() const { return m_messages.problem(); }
    SidebarMode sidebarMode() const { return m_viewChoices.sidebarMode(); }
    void setSidebarMode(SidebarMode mode) { m_viewChoices.setSidebarMode(mode); }
    int searchFocus() const { return m_viewChoices.searchFocus(); }
    void focusSearch() { m_viewChoices.focusSearch(); }
    bool rendersMarkdown() const { return m_viewChoices.rendersMarkdown(); }
    void setRendersMarkdown(bool renders) { m_viewChoices.setRendersMarkdown(renders); }

    const std::optional<QString>& checkout() const { return m_checkouts.checkout(); }
    const QList<GitRepository::Worktree>& checkouts() const { return m_checkouts.checkouts(); }
    void reloadCheckouts() { m_checkouts.reloadCheckouts(); }
    QString checkoutLabel(const QString& folder) const { return m_checkouts.checkoutLabel(folder); }
    QString pickerLabel(const QString& folder) const { return m_checkouts.pickerLabel(folder); }
    std::optional<QString> currentWorktree() const { return m_checkouts.currentWorktree(); }
    std::optional<GitRepository::Worktree> worktreeForBranch(const QString& branch) const
    {
        return m_checkouts.worktreeForBranch(branch);
    }
    std::optional<GitRepository::Worktree> listed(const QString& folder) const { return m_checkouts.listed(folder); }
    QList<GitRepository::Worktree> linkedCheckouts() const { return m_checkouts.linkedCheckouts(); }
    std::optional<QString> defaultBranch() { return m_checkouts.defaultBranch(); }
    bool isOnDefaultBranch(const QString& folder) { return m_checkouts.isOnDefaultBranch(folder); }

    CodingAgent agent(const QString& folder) const { return m_agents.agent(folder); }
    void setAgent(CodingAgent agent, const QString& folder) { m_agents.setAgent(agent, folder); }
    std::optional<QString> claudeCheckout() const { return m_agents.claudeCheckout(); }
    void setClaudeCheckout(const QString& folder) { m_agents.setClaudeCheckout(folder); }
    void handOffTask(const AgentHandoff::Brief& brief, std::function<void()> done)
    {
        m_handover.handOffTask(brief, std::move(done));
    }
    void showAgent(const QString& draft, const std::optional<QString>& branch) { m_handover.showAgent(draft, branch); }

    void loadLog() { m_log.loadLog(); }
    const QList<GitLogEntry>& log() const { return m_log.log(); }
    bool isUnseen(const CodeFile& file) const { return m_seen.isUnseen(file); }

    TreeScope treeScope() const { return m_folders.treeScope(); }
    void setTreeScope(TreeScope scope) { m_folders.setTreeScope(scope); }
    QList<CodeFile> treeFiles() const { return m_folders.treeFiles(); }
    bool isFolderOpen(const QString& folder) const { return m_folders.isFolderOpen(folder); }
    void toggleFolder(const QString& folder) { m_folders.toggleFolder(folder); }
    void collapseAll() { m_folders.collapseAll(); }
    const QSet<QString>& madeFolders() const { return m_folders.madeFolders(); }
    void noteAdded(const QString& path, ItemKind kind, const std::optional<QString>& copiedFrom = std::nullopt)
    {
        m_follow.noteAdded(path, kind, copiedFrom);
    }
    void noteMoved(const QString& old, const QString& new_) { m_follow.noteMoved(old, new_); }
    using DirtyTabs = ItemFollow::DirtyTabs;
    void noteRemoved(const QString& path, DirtyTabs dirty) { m_follow.noteRemoved(path, dirty); }

    const std::optional<Naming>& naming() const { return m_naming.naming(); }
    void startNaming(Naming::Kind kind, const QString& path, ItemKind at) { m_naming.startNaming(kind, path, at); }
    void startRename(const QString& path, ItemKind item) { m_naming.startRename(path, item); }
    void commitNaming(const QString& text, NamingEnd end, const std::optional<QUuid>& id)
    {
        m_naming.commitNaming(text, end, id);
    }
    void cancelNaming(const QUuid& id) { m_naming.cancelNaming(id); }
    void moveToTrash(const QString& path) { m_trash.moveToTrash(path); }
    void duplicate(const QString& path) { m_trash.duplicate(path); }

    void revealNextIssue() { m_issues.revealNextIssue(); }

    void setSharesActiveFile(bool shares) { m_share.setSharesActiveFile(shares); }
    void setBriefing(const std::optional<QString>& briefing) { m_share.setBriefing(briefing); }
    std::optional<QString> fileMention(CodingAgent agent) const { return m_share.fileMention(agent); }

    bool save(OpenFile* tab = nullptr) { return m_saving.save(tab); }
    std::optional<int> saveTab(const QString& path) { return m_saving.saveTab(path); }
    void askToSave(OpenFile* tab) { m_saving.askToSave(tab); }
    void closeOtherTabs(OpenFile* tab) { m_saving.closeOtherTabs(tab); }
    void closeAllTabs() { m_saving.closeAllTabs(); }
    void replaceInFiles(const QStringList& paths, const SearchOptions& options, const QString& replacement,
                        const std::optional<SearchMatch>& only, std::function<void(int)> done)
    {
        m_replace.replaceInFiles(paths, options, replacement, only, std::move(done));
    }

    void reloadFromDisk(OpenFile* tab = nullptr) { m_outside.reloadFromDisk(tab); }
    void mergeOutsideChange(OpenFile* tab = nullptr) { m_outside.mergeOutsideChange(tab); }
    void dismissOutsideChange() { m_outside.dismissOutsideChange(); }
    void waitForOutsideChange() { m_outside.waitForOutsideChange(); }
    void startPolling() { m_outside.startPolling(); }
    void stopPolling() { m_outside.stopPolling(); }

Q_SIGNALS:
    // The parts' signals, heard here by the screens.
    void foldersChanged();
    void seenChanged();
    void problemChanged();
    void checkoutsChanged();
    void agentsChanged();
    // `repoID` changed.
    void repositoryChanged();
    void logChanged();
    void noticeChanged();
    void namingChanged();
    // `sidebarMode` or `searchFocus` changed.
    void sidebarChanged();
    void rendersMarkdownChanged();
    // `openTerminal` asked for a shell.
    void terminalAsked(const QString& folder, const std::optional<QString>& text);

private:
    // Passes the parts' signals on as the workspace's own.
    void forwardSignals();
    // Wires the parts to each other and to the tabs.
    void connectParts();
    // Brings the tabs up to date with a scan the checkout scan applied.
    void scanApplied(CheckoutScan::Applied applied);
    void closeCheckout() override;
    void showFile(const QString& path) override;
    void showElsewhere(const QString& file) override;

    Defaults& m_defaults;
    Timing m_timing;
    CodeLayout m_layout{m_defaults};
    HandoffStore& m_handoffs = HandoffStore::of(m_defaults);
    WorkspaceMessages m_messages;
    CodeViewChoices m_viewChoices{m_layout};
    RepoLinks m_repoLinks{m_defaults};
    CloneDiscovery m_cloneDiscovery;
    RepositoryCheckouts m_checkouts;
    CheckoutScan m_checkoutScan{m_timing.watcher};
    CheckoutFiles m_files{m_checkouts, m_checkoutScan};
    CheckoutAgents m_agents{m_defaults, m_checkouts, m_handoffs};
    BranchWork m_branchWork{m_checkouts, m_agents, m_checkoutScan, *this};
    TreeFolders m_folders{m_layout, m_checkoutScan};
    SeenMarks m_seen{m_defaults, m_checkouts, m_checkoutScan};
    CheckoutLog m_log{m_checkouts};
    LanguageTools m_languageTools{m_defaults, m_checkoutScan};
    SourceControl m_git;
    CodeSearch m_search;
    TaskHandover m_handover{{m_checkouts, m_branchWork, m_agents, m_handoffs, m_layout, m_messages, *this}};
    RepositoryOpening m_repositories{{m_defaults, m_repoLinks, m_cloneDiscovery, m_checkouts, m_messages, *this}};
    WorkspaceRequests m_requests{{m_repositories, m_checkouts, m_repoLinks, m_cloneDiscovery, m_checkoutScan, m_branchWork,
                             m_messages, *this, *this}};
    // The next scan applied is the first of the checkout: it restores tabs.
    bool m_restorePending = false;
    // Made before the parts over the tabs; its tabs go first all the same
    // (~CodeWorkspace), since their language help calls back into the parts.
    OpenTabs m_openTabs;
    TabIssues m_issues{m_checkouts, m_openTabs, m_languageTools};
    ActiveFileShare m_share{{m_layout, m_checkouts, m_checkoutScan, m_openTabs, m_agents}};
    ReplaceRuns m_replace{m_checkouts, m_openTabs, m_checkoutScan, m_messages};
    TabSaving m_saving{{m_checkouts, m_files, m_openTabs, m_checkoutScan, m_languageTools, m_issues, m_messages,
                        m_agents, m_timing.now}};
    OutsideChanges m_outside{
        {m_checkouts, m_files, m_checkoutScan, m_openTabs, m_issues, m_agents, m_timing.quiet, m_timing.now}};
    ItemFollow m_follow{{m_folders, m_checkoutScan, m_openTabs, m_languageTools, m_issues, m_share}};
    FileNaming m_naming{m_checkouts, m_folders, m_follow, m_messages};
    ItemTrash m_trash{{m_checkouts, m_files, m_openTabs, m_folders, m_follow, m_messages}};
    TabOpening m_opening{
        {m_checkouts, m_checkoutScan, m_files, m_openTabs, m_issues, m_languageTools, m_saving, m_seen, *this}};
};
