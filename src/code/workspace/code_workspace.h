#pragma once

#include "code/search/code_search.h"
#include "code/search/search_match.h"
#include "code/search/search_options.h"
#include "code/workspace/agent_at_work.h"
#include "code/workspace/agent_publish.h"
#include "code/workspace/branch_work.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/clone_discovery.h"
#include "code/workspace/code_document.h"
#include "code/workspace/code_layout.h"
#include "code/workspace/code_repo_link.h"
#include "code/workspace/code_window_memory.h"
#include "code/workspace/coding_agent.h"
#include "code/workspace/decoded_text.h"
#include "code/workspace/discovered_clone.h"
#include "code/workspace/drafts.h"
#include "code/workspace/file_request.h"
#include "code/workspace/handoff_store.h"
#include "code/workspace/language_tools.h"
#include "code/workspace/open_file.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/repo_links.h"
#include "git/code_base.h"
#include "git/git_repository.h"
#include "git/source_control.h"
#include "git/tree_scan.h"
#include "platform/folder_watcher.h"
#include "text/syntax_check_result.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class Defaults;
class Project;
class UserFileError;

// The model behind one window's code section: the current checkout, its tree
// scan, the open tabs with their documents, saving, drafts of unsaved text and
// changes other programs make on disk. It lives on the interface thread; scans
// run on the pool and are applied here while the checkout they were started
// for is still the current one.
class CodeWorkspace : public QObject {
    Q_OBJECT

public:
    // The waits the workspace keeps, so tests can shorten them and set the
    // time.
    struct Timing {
        // A draft is written this long after the last edit.
        std::chrono::milliseconds draftDelay{1000};
        // A waiting outside change merges once its file was quiet this long.
        std::chrono::milliseconds quiet{5000};
        // A tab's syntax check runs this long after its last edit.
        std::chrono::milliseconds checkDelay{600};
        FolderWatcher::Options watcher;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    enum class TabKind { preview, kept };
    // Who asked for a file: the user, or the workspace on its own (tabs it
    // brings back, the first changed file). Only the user's open follows a
    // link out of the checkout.
    enum class Asker { user, workspace };
    // The panels of the code section's sidebar; every workspace starts on
    // `files`.
    enum class SidebarMode { files, search, git, pulls, log };

    // Files larger than this are not edited here.
    static constexpr qint64 maximumTextSize = 4'194'304;
    static const QString notTextMessage;
    static const QString overSizeMessage;
    // A file whose links lead out of the checkout.
    static const QString outsideMessage;

    // Settings are read from and written to `defaults`, which must outlive
    // the workspace.
    CodeWorkspace(Defaults& defaults, Drafts drafts, QObject* parent = nullptr);
    CodeWorkspace(Defaults& defaults, Drafts drafts, Timing timing, QObject* parent = nullptr);
    ~CodeWorkspace() override;

    // Every code workspace that still exists (one per bench window), the
    // oldest first. Read on the interface thread.
    static const QList<CodeWorkspace*>& live();

    // Bytes as editable text: nothing over `maximumTextSize` or with a NUL in
    // the first 8,000 bytes; UTF-8, else Latin-1 when `looksLikeLatin1`;
    // "\r\n" made "\n" and remembered.
    static std::optional<DecodedText> decodeText(const QByteArray& bytes);
    // Fewer than 1% of the first 8,000 bytes are control bytes other than tab,
    // line feed and carriage return.
    static bool looksLikeLatin1(const QByteArray& bytes);
    // The file's size is over `maximumTextSize`; false when it cannot be read.
    static bool isTooLarge(const QString& file);
    // What an editor shows for a file the reader refused: the over-size note,
    // the reader's own sentence for what is no regular file, else `otherwise`.
    static QString refusalMessage(const UserFileError& refusal, const QString& otherwise);

    // Whether some window of the app shows part of itself; the poll rescans
    // only then. Set by the window that owns the workspace.
    std::function<bool()> isOnScreen;

    // The code section's layout choices.
    CodeLayout& layout() { return m_layout; }
    // The search across the current checkout's files. It runs again when a
    // checkout opens and, while it has a query, whenever a new scan arrives.
    CodeSearch& search() { return m_search; }
    SidebarMode sidebarMode() const { return m_sidebarMode; }
    void setSidebarMode(SidebarMode mode);
    // Goes up by one at every request for the search field to take the
    // keyboard focus.
    int searchFocus() const { return m_searchFocus; }
    // Shows the sidebar (storing that choice) on its search panel and asks the
    // search field for the keyboard focus.
    void focusSearch();

    // The linked repositories. When the open one is unlinked, here or in
    // another window, it closes and the first link left opens.
    RepoLinks& repoLinks() { return m_repoLinks; }
    const RepoLinks& repoLinks() const { return m_repoLinks; }
    // The link of the open repository.
    std::optional<CodeRepoLink> currentRepo() const;
    // Links the repository at `folder` (or finds its link by its path) and
    // opens it; a folder that is no repository sets `problem`. A new link's
    // folder joins the desktop's recent files.
    void addRepository(const QString& folder);
    // Asks for a folder with the prompt and message given, answering the
    // folder chosen or none for a cancel; set by the window. Nothing is asked
    // without it.
    std::function<std::optional<QString>(const QString& prompt, const QString& message)> chooseFolder;
    // "Add a Repository…": asks for a repository's folder and adds it.
    void chooseRepository();
    // Opens a linked repository in this window and remembers it for the
    // window and the app. Dirty tabs are saved first; at the first that
    // cannot be, that tab is selected and nothing changes (false).
    bool openLinkedRepository(CodeRepoLink link);
    // With no repository open, opens the one this window remembers, else the
    // one opened last anywhere, else the first.
    void selectRepository();
    // Tears down the open repository's tabs, scan, checkouts and watcher;
    // `repoID` stays. Unsaved tabs are not saved here.
    void closeRepository();
    // The window's own memory; set by the window that owns the workspace.
    CodeWindowMemory memory;

    // The first of `projects` (not deleted) whose repository is the open
    // one.
    Project* currentProject(const QList<Project*>& projects);
    // The same for any linked repository.
    Project* projectOf(const CodeRepoLink& link, const QList<Project*>& projects);
    // Looks for clones of these repository paths that are not linked, in the
    // usual folders of the home folder and beside the linked repositories.
    void discoverClones(const QSet<QString>& remotes);
    // What the last look found; linking or unlinking a repository looks again.
    CloneDiscovery& cloneDiscovery() { return m_cloneDiscovery; }
    const CloneDiscovery& cloneDiscovery() const { return m_cloneDiscovery; }
    // Among the linked repositories stored in `defaults` (shared by every
    // window, whether or not it shows the code section), the main working
    // tree of the first one whose "origin" is the repository `remotePath`
    // (owner/repo, any case). Reads git's files only, so it is cheap enough
    // for the interface thread.
    static std::optional<QString> localClone(const Defaults& defaults, const QString& remotePath);
    // Like `localClone`, the first checkout (the main working tree or a
    // linked worktree) whose HEAD is `branch`.
    static std::optional<QString> checkoutOnBranch(const Defaults& defaults, const QString& remotePath,
                                                   const QString& branch);
    // Shows the request's file in this window: its repository and checkout
    // become the current ones, and the file opens in a kept tab once a scan
    // lists it. A file no scan lists, or one whose checkout cannot be made
    // current, opens in a window of its own.
    void openRequest(const FileRequest& request);
    // Opens the waiting request's file; called again at the end of a scan.
    void openPendingFile();
    const std::optional<FileRequest>& pendingOpen() const { return m_pendingOpen; }
    // Shows the repository `remotePath` (owner/repo, any case): the open one,
    // else the first linked one whose "origin" it is, else the first clone
    // found on this computer, which is linked. With `branch`, the first
    // checkout on it is shown. What cannot be done is left as the notice.
    // Nothing runs in the checkouts: no branch is switched or made.
    void openCodeRequest(const QString& remotePath, const std::optional<QString>& branch);
    // Shows `folder` as the current checkout, linking its repository's main
    // working tree when needed; a folder of no repository changes nothing.
    void locateClone(const QString& folder);
    // A branch of the repository at `remotePath` was merged: when that
    // repository is open here and a linked worktree has the branch, its
    // clean-up is offered.
    void openRepository(const QString& remotePath, const QString& branch, const std::optional<QString>& mergedHead,
                        const QString& ref);

    // Whether two paths name the same folder: equal texts, or equal once
    // links are resolved and "." and ".." removed.
    static bool samePath(const QString& a, const QString& b);
    // Where a link at `path` in the checkout leads: a path in the checkout,
    // or an absolute one outside it. Absent for anything but a link.
    static std::optional<QString> symlinkTarget(const QString& path, const QString& checkout);
    // Files that lead outside the checkout open here, in a window of their
    // own; set by the window. Nothing opens without it.
    std::function<void(const QString& file)> openLooseFile;

    // The current checkout's folder.
    const std::optional<QString>& checkout() const { return m_checkout; }
    // Makes `folder` the current checkout. Dirty tabs are saved first; at
    // the first that cannot be, that tab is selected and nothing changes
    // (false). Otherwise the tabs of the previous checkout go, a scanner and
    // a folder watcher start, the first scan restores the checkout's stored
    // tabs and the tabs that have drafts, and the branch list loads.
    bool openCheckout(const QString& folder);

    // The coding agent of a folder, however it runs; set by the window from
    // the app's agents. None at work when unset.
    std::function<AgentAtWork(const QString& folder)> agentAt;
    bool isAgentBusy(const QString& folder) const { return agentAt && agentAt(folder).working; }
    // Ends the coding agents of a folder, in terminals, chats and for the
    // phone; set by the window from the app's agents. Nothing is ended when
    // unset.
    std::function<void(const QString& folder)> endAgents;
    // Takes a worktree that git removed out of everything that points at it:
    // the agent pane's choice, its hand-off record and the agents in it. Only
    // ever after git removed it, so a worktree git kept loses nothing.
    void forgetWorktree(const QString& folder);

    // The open repository: its link's id and its folder. Reads its
    // checkouts; both absent closes it.
    void setRepository(const std::optional<QUuid>& id, const std::optional<QString>& folder);
    const std::optional<QUuid>& repoID() const { return m_repoID; }
    const std::optional<QString>& accessing() const { return m_accessing; }
    // Every checkout of the open repository, the main working tree first.
    const QList<GitRepository::Worktree>& checkouts() const { return m_checkouts; }
    // Reads the checkouts again; the current checkout stays even when it is
    // no longer listed.
    void reloadCheckouts();
    // "main — main checkout", "feature — folder", "detached — folder" or the
    // folder's name for an unlisted one.
    QString checkoutLabel(const QString& folder) const;
    // As `checkoutLabel`, but the main working tree shows its branch alone.
    QString pickerLabel(const QString& folder) const;
    // The current checkout's branch; absent when detached or not listed.
    std::optional<QString> currentWorktree() const;
    std::optional<GitRepository::Worktree> worktreeForBranch(const QString& branch) const;
    // The first listed checkout at `folder`.
    std::optional<GitRepository::Worktree> listed(const QString& folder) const;
    QList<GitRepository::Worktree> linkedCheckouts() const;
    // The open repository's default branch, read once per repository folder.
    std::optional<QString> defaultBranch();
    bool isOnDefaultBranch(const QString& folder);
    CodingAgent agent(const QString& folder) const;
    void setAgent(CodingAgent agent, const QString& folder);
    // The checkout the agent pane follows.
    std::optional<QString> claudeCheckout() const;
    void setClaudeCheckout(const QString& folder);

    // The current checkout's branches and the work on them: switching,
    // making a worktree, removing a merged one's.
    BranchWork& branchWork() { return m_branchWork; }
    const BranchWork& branchWork() const { return m_branchWork; }
    // Saves every dirty tab; at the first that fails, selects it (false).
    bool saveDirtyTabs();

    // The last 50 commits from the current checkout's HEAD.
    void loadLog();
    const QList<GitLogEntry>& log() const { return m_log; }
    // The one-line message the code view shows.
    const std::optional<QString>& notice() const { return m_notice; }
    // The user read the message: it goes.
    void dismissNotice();
    // Shows a one-line message in the code view.
    void tell(const QString& notice) { setNotice(notice); }

    // The app's hand-off records by worktree path, shared with every window.
    HandoffStore& handoffs() const { return m_handoffs; }
    // What the agent of a handed-over task starts with: its worktree, the
    // agent chosen there, the first prompt and whether the hand-over asked
    // for the chat.
    struct AgentStart {
        QString folder;
        CodingAgent agent = CodingAgent::claude;
        QString prompt;
        bool inChat = false;
    };
    // Starts a handed-over task's agent, and calls `taken` once the agent has
    // taken the task or could not; set by the window from its agent sessions.
    // Without it a hand-over ends once its record is written.
    std::function<void(const AgentStart& start, std::function<void()> taken)> startAgent;
    // Hands a task to its agent on the task's branch: in the checkout on that
    // branch, else in a worktree made for it from the brief's base (the
    // default branch, else "main"). The hand-off is recorded and the agent
    // pane shown before the agent starts. One worktree is made at a time: a
    // hand-over that would need another meanwhile is refused with a notice.
    // `done` is called exactly once, when the hand-over ended in any way.
    void handOffTask(const AgentHandoff::Brief& brief, std::function<void()> done);
    // Types a draft into the agent's terminal of a folder, not submitted,
    // starting the agent there first when it has none; set by the window from
    // its agent sessions. No draft is given without it.
    std::function<void(const QString& folder, CodingAgent agent, const QString& draft)> typeDraft;
    // Puts `draft` on the input line of the agent of the checkout shown and
    // shows the agent pane: only while that checkout is on `branch` when one
    // is given, so a draft never lands in another branch's agent, and on the
    // default branch only for an agent already at work there.
    void showAgent(const QString& draft, const std::optional<QString>& branch);
    // Asks for a new shell of the checkout in `folder` (relative to the
    // checkout, empty for its top), with `text` typed in but not sent: the
    // code section's terminals start it. Nothing without a checkout.
    void openTerminal(const QString& folder, const std::optional<QString>& text = std::nullopt);
    // An agent's turn ended in `path`. When the checkout was handed over,
    // its branch is published once for the whole app: only the oldest
    // window acts, since every window hears of the turn.
    void handleTurnEnded(const QString& path);
    // Publishes a handed-off checkout's branch after a turn (the agent is
    // told not to push itself) and, the first time, opens its draft pull
    // request. One run at a time per checkout across the app: turns that end
    // while it runs lead to one more run after it, which sees their commits.
    void publishAfterTurn(const QString& path);
    // The push itself, run on the pool; replaceable by tests.
    std::function<AgentHandoff::Published(const AgentHandoff::Handoff& handoff, const QString& worktree,
                                          const QStringList& tokens)>
        publishBranch = [](const AgentHandoff::Handoff& handoff, const QString& worktree, const QStringList& tokens) {
            return AgentHandoff::publish(handoff, worktree, tokens);
        };
    // What a push may send, handed to `done` on the context's thread once
    // the keychain has answered.
    using TokensDone = std::function<void(QStringList)>;
    // What a push to the repository `remotePath` (owner/name) may send: the
    // token of the login that reaches it; set by the window. Nothing without.
    std::function<void(const QString& remotePath, const QObject* context, TokensDone done)> remoteTokens;
    // Opens the draft pull request of a handed-off branch for `agent`, then
    // answers its number or why it could not; set by the window. No draft is
    // opened without it.
    using DraftOpened = std::expected<qint64, QString>;
    std::function<void(const AgentHandoff::Handoff& handoff, CodingAgent agent,
                       std::function<void(DraftOpened)> answer)>
        openDraft;
    // The current checkout's tree scan and its watcher.
    CheckoutScan& checkoutScan() { return m_checkoutScan; }
    const CheckoutScan& checkoutScan() const { return m_checkoutScan; }
    // What a change on disk may have touched: the tree, the checkouts and
    // the branches.
    void refresh();

    // The window's git picture of the current checkout, which the code view
    // keeps read, and the git operations started from the code section.
    SourceControl& git() { return m_git; }
    // What a push of the open repository may send: the token of the login
    // that reaches it; set by the window. Nothing is sent without it.
    std::function<void(const QObject* context, TokensDone done)> pushTokens;
    const SourceControl& git() const { return m_git; }

    // The open tabs. Selecting one marks its file seen and shares it with the
    // agent; one that closes leaves its language server.
    OpenTabs& openTabs() { return m_openTabs; }
    const OpenTabs& openTabs() const { return m_openTabs; }
    // The scan's entry for `path`; when a scan stopped at its file limit, a
    // file it did not reach is looked up on disk and in the base commit.
    std::optional<CodeFile> fileEntry(const QString& path) const;
    // The file's document from its base blob and its working-tree file;
    // nothing only without a checkout.
    std::optional<CodeDocument> loadDocument(const CodeFile& file) const;
    // Opens `path` of the scan in a tab, or selects its tab.
    void open(const QString& path, TabKind kind, Asker asker = Asker::user);
    // Opens `path` as a preview and shows the range of its 1-based `line`,
    // once its editor is there; nothing is shown when the open went
    // elsewhere.
    void openAt(const QString& path, int line, TextRange range);
    // Opens the previous (-1) or next (+1) changed file as a preview, going
    // round; from elsewhere, the first or the last.
    void stepChangedFile(int step);
    // Reopens the most recently closed tab whose file the scan still has.
    void reopenClosedTab();

    // Per changed file of the checkout, the state the user last saw it in
    // (its blob id's hex text, or "deleted"), kept under "codeSeen".
    const QHash<QString, QString>& seen() const { return m_seen; }
    void loadSeen();
    // Records the file's current state as seen and saves the marks.
    void markSeen(const CodeFile& file);
    // Keeps the marks of the scan's changed files only and stores them.
    void saveSeen();
    // A changed file the user has not seen in its current state.
    bool isUnseen(const CodeFile& file) const;
    // Opens in the file tree every folder that leads to a changed file.
    void expandChangedFolders();

    // Reopens the checkout's stored tabs and those with drafts; with none,
    // the first unseen changed file as a preview, else the first changed one.
    void restoreTabs();

    // The file tree's two lists: the changed files only, or every file the
    // scan read. Kept in the layout's "codeShowsAll".
    enum class TreeScope { changed, all };
    TreeScope treeScope() const;
    // Stores the scope; choosing `all`, even again, opens every folder on the
    // way to a changed file.
    void setTreeScope(TreeScope scope);
    // The files the tree lists in its scope, in scan order; none without a
    // scan.
    QList<CodeFile> treeFiles() const;
    // Folders start closed in `all` and open in `changed`; each scope keeps
    // its own set of the folders the user turned the other way.
    bool isFolderOpen(const QString& folder) const;
    void toggleFolder(const QString& folder);
    // Closes every folder of the current scope, leaving the other scope's.
    void collapseAll();

    // Folders the file tree shows open or closed, and folders made here.
    const QSet<QString>& expanded() const { return m_expanded; }
    const QSet<QString>& collapsed() const { return m_collapsed; }
    const QSet<QString>& madeFolders() const { return m_madeFolders; }
    // Shows the folder and those above it open.
    void revealFolder(const QString& folder);
    // Follow items the workspace made, copied, moved or removed at once, ahead
    // of the rescan they start.
    void noteAdded(const QString& path, bool isFolder, const std::optional<QString>& copiedFrom = std::nullopt);
    void noteMoved(const QString& old, const QString& new_);
    void noteRemoved(const QString& path, bool onlyClean);

    // The file tree's inline name field: a new file or folder in `folder`, or
    // a new name for the item at `path`.
    struct Naming {
        enum class Kind { file, folder, rename };
        // Fresh for every start, so a late commit of an older field is known.
        QUuid id;
        Kind kind = Kind::file;
        // Relative; empty for the checkout's top.
        QString folder;
        // The item renamed; none for a new one.
        std::optional<QString> path;
        bool isFolder = false;
        // Why the last commit failed, shown with the field.
        std::optional<QString> problem;

        friend bool operator==(const Naming&, const Naming&) = default;
    };
    const std::optional<Naming>& naming() const { return m_naming; }
    // Opens the field for a new file or folder beside the item at `path`, or
    // inside it when it is a folder, and shows that folder open.
    void startNaming(Naming::Kind kind, const QString& path, bool isFolder);
    // Opens the field to rename the item at `path`.
    void startRename(const QString& path, bool isFolder);
    // How the field's editing ended: Return, or anything else (it lost the
    // focus). A failure after Return keeps the field with its problem; after
    // anything else the field goes and the failure becomes the notice.
    enum class NamingEnd { returned, left };
    // Makes or renames the item as `text` names it, once trimmed; an empty
    // name, or the item's own, just ends the field. Nothing happens for a
    // field other than the running one (`id`) or without a checkout.
    void commitNaming(const QString& text, NamingEnd end, const std::optional<QUuid>& id);
    // Escape: ends the field when it is still the running one.
    void cancelNaming(const QUuid& id);
    // What moving an item to the Trash asks first; the answers are "Move to
    // Trash" (the default) and "Cancel".
    struct TrashQuestion {
        QString message;
        QString informative;

        friend bool operator==(const TrashQuestion&, const TrashQuestion&) = default;
    };
    TrashQuestion trashQuestion(const QString& path) const;
    // Asks the question; true moves the item. Set by the window. Nothing is
    // moved without it.
    std::function<bool(const TrashQuestion&)> confirmTrash;
    // After the question, moves the item to the Trash and closes the tabs at
    // or under it, unsaved ones too; a failure goes to `notice`.
    void moveToTrash(const QString& path);
    // Copies the item beside itself under a free "copy" name and shows the
    // copy; a failure goes to `notice`.
    void duplicate(const QString& path);
    // The item is a folder on disk.
    bool isFolder(const QString& path) const;
    // Gives one open tab a new path, carrying its edits and its draft.
    void moveTab(OpenFile* tab, const QString& path);

    // The note of a file whose language the editor colours but the syntax
    // check does not know.
    static const QString uncheckedNote;
    // Checks the tab's current text after `delay`, replacing a pending check;
    // not for an unreadable file, nor while its server's issues stand.
    void runSyntaxCheck(OpenFile* tab, std::chrono::milliseconds delay);
    // Shows the selected tab's next issue in its editor, going round.
    void revealNextIssue();
    // The check itself, run on the pool; replaceable by tests.
    std::function<SyntaxCheckResult(const QString& text, const QString& path, const QString& root,
                                    RepositoryTrust trust)>
        syntaxCheck = &SyntaxCheckResult::check;

    // The language servers of the current checkout, whether the open
    // repository may run them, and the issues they find in the tabs.
    LanguageTools& languageTools() { return m_languageTools; }
    const LanguageTools& languageTools() const { return m_languageTools; }

    // Rewrites the current checkout's active file: the briefing and the
    // selected file's context for Claude Code while sharing is on, else
    // nothing.
    void shareActiveFile();
    // The switch of "codeSharesActiveFile"; every assignment republishes.
    void setSharesActiveFile(bool shares);
    // About the project and task of the current branch; set by the code view.
    const std::optional<QString>& briefing() const { return m_briefing; }
    void setBriefing(const std::optional<QString>& briefing);
    // "@path", with the selected lines in the agent's own form, and a space.
    std::optional<QString> fileMention(CodingAgent agent) const;
    // The editor's selection in `tab` changed.
    void selectionChanged(OpenFile* tab, const std::optional<LineSelection>& selection);

    // Writes a dirty tab (the selected one when none is given) in its file's
    // encoding and line breaks, atomically, keeping the file's mode and owner.
    // True when written or when there was nothing to write.
    bool save(OpenFile* tab = nullptr);
    // Saves the tab at `path` before its file is marked resolved and answers
    // the merge-conflict regions left: the tab's editor's count, or for a
    // file not open those in its text on disk (0 when there is none to read).
    // Nothing when the tab did not save.
    std::optional<int> saveTab(const QString& path);
    // The answers to "Save your changes to …?" before a dirty tab closes.
    enum class SaveAnswer { save, cancel, dontSave };
    // Asks it about the tab at the path; set by the window. A dirty tab is
    // never closed without it.
    std::function<SaveAnswer(const QString& path)> confirmSave;
    // Closes the tab; unsaved edits are saved or dropped (draft included) as
    // `confirmSave` answers, and stay with the tab on cancel or a failed save.
    void askToSave(OpenFile* tab);
    // Asks about every other tab in turn; cancelling one goes on to the next.
    void closeOtherTabs(OpenFile* tab);
    // The same over every tab.
    void closeAllTabs();
    // Saves the tab and, once saved, moves its file into a window of its own.
    void openInNewWindow(OpenFile* tab);
    // The failure the code view shows.
    const std::optional<QString>& problem() const { return m_problem; }

    // Replaces what `options` finds in the files at `paths` (just `only` when
    // given) by `replacement`, a template when `options.regex` is on. An open
    // tab changes in its editor as one undo step and stays unsaved; another
    // file is rewritten in its own encoding and line breaks. Matching runs on
    // the pool under a step limit; `done` gets the number of replacements.
    void replaceInFiles(const QStringList& paths, const SearchOptions& options, const QString& replacement,
                        const std::optional<SearchMatch>& only, std::function<void(int)> done);

    void restoreDraft(OpenFile* tab);

    // Brings the tab up to date with its entry in a new scan: a clean tab
    // takes the disk text, a dirty one gets an outside change.
    void refreshDocument(OpenFile* tab, const CodeFile& entry);
    // Throws the tab's edits away and shows the file.
    void reloadFromDisk(OpenFile* tab = nullptr);
    // Merges the tab's edits with the file's new text, three ways.
    void mergeOutsideChange(OpenFile* tab = nullptr);
    void dismissOutsideChange();
    // The user chose to wait for the file to be quiet before the merge: the
    // selected tab's outside change, while it has one, waits.
    void waitForOutsideChange();
    // The time the workspace counts the quiet time from.
    QDateTime now() const { return m_timing.now(); }

    // Markdown files show rendered rather than as text; for every markdown
    // file alike, and not kept between launches.
    bool rendersMarkdown() const { return m_rendersMarkdown; }
    void setRendersMarkdown(bool renders);
    // A blob of the checkout's repository as text.
    std::optional<QString> blobText(const ObjectID& blob) const;

    void startPolling();
    void stopPolling();
    // Ten times the last scan's duration, within 1 and 10 seconds.
    std::chrono::milliseconds pollPace() const;
    // One pass of the poll: waiting outside changes that have been quiet long
    // enough merge; with a window on screen, a refresh.
    void pollPass();

Q_SIGNALS:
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
    // What a working-tree file holds, as far as a tab is concerned.
    struct DiskRead {
        bool exists = false;
        // Absent when missing, too large, unreadable or not text.
        std::optional<DecodedText> text;
        // Why an existing file cannot be edited here.
        std::optional<QString> unreadable;
    };
    DiskRead readDisk(const QString& path) const;
    // The file `path` names, links and ".." resolved; absent when it would
    // lead outside the checkout.
    std::optional<QByteArray> diskPath(const QString& path) const;
    std::optional<DecodedText> decodedBlob(const ObjectID& blob) const;

    // Brings the tabs up to date with a scan the checkout scan applied.
    void scanApplied(CheckoutScan::Applied applied);
    static QString seenState(const CodeFile& file);
    void cancelSyntaxCheck(OpenFile* tab);
    void applyCheckResult(OpenFile* tab, quint64 generation, const SyntaxCheckResult& result);
    void setSeen(const QHash<QString, QString>& seen);
    void wireEditor(OpenFile* tab);
    void loadEditor(OpenFile* tab, const QString& text, bool keepsScroll);
    void setProblem(const std::optional<QString>& problem);
    void setNotice(const std::optional<QString>& notice);
    void setNaming(const std::optional<Naming>& naming);
    void afterTurnPublished(const QString& path, const AgentHandoff::Handoff& record, CodingAgent agent,
                            const AgentHandoff::Published& published);
    // The agent pane's checkout for the repository, kept while an agent works
    // there, else `folder`.
    void followWithAgent(const QString& folder);
    // Clone discovery learns the links; an open repository that was
    // unlinked closes and the first link left opens.
    void repoLinksChanged();
    // Opens the link of the repository at `folder`, the same folder by
    // another path included, else links it.
    void openOrLink(const QString& folder);
    void openRepositoryFolder(const QString& folder, const std::optional<QString>& remembered);
    // Records the hand-over for the checkout at `folder`, shows it with the
    // agent pane, and starts the agent there.
    void startHandedTask(const AgentHandoff::Brief& brief, const QString& folder, std::function<void()> done);
    // The branch a hand-over starts from.
    QString handOverBase(const AgentHandoff::Brief& brief);

    Defaults& m_defaults;
    CodeLayout m_layout{m_defaults};
    CodeSearch m_search;
    SidebarMode m_sidebarMode = SidebarMode::files;
    int m_searchFocus = 0;
    HandoffStore& m_handoffs = HandoffStore::of(m_defaults);
    Timing m_timing;
    RepoLinks m_repoLinks{m_defaults};
    CloneDiscovery m_cloneDiscovery;
    std::optional<FileRequest> m_pendingOpen;
    std::optional<QString> m_checkout;
    CheckoutScan m_checkoutScan{m_timing.watcher};
    // The next scan applied is the first of the checkout: it restores tabs.
    bool m_restorePending = false;
    QSet<QString> m_expanded;
    QSet<QString> m_collapsed;
    QSet<QString> m_madeFolders;
    QHash<QString, QString> m_seen;
    std::optional<QString> m_problem;
    std::optional<QUuid> m_repoID;
    std::optional<QString> m_accessing;
    QList<GitRepository::Worktree> m_checkouts;
    QHash<QUuid, QString> m_claudeCheckouts;
    QHash<QString, std::optional<QString>> m_defaultBranches;
    BranchWork m_branchWork{*this};
    QList<GitLogEntry> m_log;
    std::optional<QString> m_notice;
    std::optional<Naming> m_naming;
    QTimer m_poll;
    std::optional<QString> m_briefing;
    LanguageTools m_languageTools{m_defaults, m_checkoutScan};
    SourceControl m_git;
    bool m_rendersMarkdown = false;
    bool m_isReplacing = false;
    QList<std::function<void()>> m_waitingReplaces;
    // Last, so the tabs go first: their language help calls back into the
    // workspace.
    OpenTabs m_openTabs;
};
