#include "code/workspace/code_workspace.h"

#include "code/workspace/agent_signal.h"
#include "code/workspace/text_dictionary.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/uuid_text.h"

#include <QDir>

namespace {

QList<CodeWorkspace*>& liveWorkspaces()
{
    static QList<CodeWorkspace*> workspaces;
    return workspaces;
}

} // namespace

CodeWorkspace::CodeWorkspace(Defaults& defaults, Drafts drafts, QObject* parent)
    : CodeWorkspace(defaults, std::move(drafts), Timing{}, parent)
{}

CodeWorkspace::CodeWorkspace(Defaults& defaults, Drafts drafts, Timing timing, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_timing(std::move(timing)),
      m_openTabs(m_defaults, std::move(drafts), {{m_timing.draftDelay, m_timing.draftSleep}, m_timing.now},
                 [this] { return m_checkouts.checkout(); })
{
    m_defaults.remove(DefaultsKeys::codeReviewed);
    m_search.inputs = CodeSearch::inputsOf(m_checkouts, m_checkoutScan, m_openTabs);
    m_languageTools.tabs = [this] { return m_openTabs.tabs(); };
    m_languageTools.repositoryFolder = [this] {
        return m_checkouts.accessing() ? m_checkouts.accessing() : m_checkouts.checkout();
    };
    m_languageTools.openKept = [this](const QString& path) { m_opening.open(path, TabKind::kept); };
    connectParts();
    forwardSignals();
    liveWorkspaces().append(this);
}

CodeWorkspace::~CodeWorkspace()
{
    m_openTabs.deleteTabs();
    liveWorkspaces().removeOne(this);
}

const QList<CodeWorkspace*>& CodeWorkspace::live()
{
    return liveWorkspaces();
}

void CodeWorkspace::connectParts()
{
    connect(&m_checkoutScan, &CheckoutScan::applied, this, &CodeWorkspace::scanApplied);
    connect(&m_checkoutScan, &CheckoutScan::diskChanged, this, &CodeWorkspace::refresh);
    connect(&m_outside, &OutsideChanges::refreshDue, this, &CodeWorkspace::refresh);
    // A damaged repository is said while the last good scan stays shown; the
    // sentence goes once a scan succeeds again, unless another took its place.
    connect(&m_checkoutScan, &CheckoutScan::failureChanged, this, [this](const std::optional<QString>& previous) {
        if (const auto& failure = m_checkoutScan.failure())
            m_messages.setProblem(failure);
        else if (previous && m_messages.problem() == previous)
            m_messages.setProblem(std::nullopt);
    });
    connect(&m_branchWork, &BranchWork::notice, &m_messages,
            [this](const std::optional<QString>& notice) { m_messages.setNotice(notice); });
    connect(&m_openTabs, &OpenTabs::selected, this, [this](const OpenFile* tab) {
        if (const std::optional<CodeFile> entry = m_checkoutScan.scannedFile(tab->path()))
            m_seen.markSeen(*entry);
        m_share.shareActiveFile();
    });
    connect(&m_openTabs, &OpenTabs::closing, &m_languageTools, &LanguageTools::close);
    connect(&m_openTabs, &OpenTabs::closed, this, [this] { m_share.shareActiveFile(); });
    connect(&m_openTabs, &OpenTabs::edited, this, [this](OpenFile* tab, const std::optional<TextChange>& change) {
        m_languageTools.sync(tab, change);
        m_issues.runSyntaxCheck(tab, m_timing.checkDelay);
    });
    connect(&m_openTabs, &OpenTabs::loaded, this, [this](OpenFile* tab) { m_languageTools.sync(tab, std::nullopt); });
    connect(&m_openTabs, &OpenTabs::selectionMoved, this,
            [this](OpenFile* tab, const std::optional<LineSelection>& selection) {
                m_share.selectionChanged(tab, selection);
            });
    connect(&m_issues, &TabIssues::selectedIssuesChanged, this, [this] { m_share.shareActiveFile(); });
    connect(&m_languageTools, &LanguageTools::serverIssuesShown, this, [this](OpenFile* tab) {
        m_issues.cancelSyntaxCheck(tab);
        if (tab->path() == m_openTabs.selectedPath())
            m_share.shareActiveFile();
    });
    connect(&m_languageTools, &LanguageTools::serverIssuesDropped, this,
            [this](OpenFile* tab) { m_issues.runSyntaxCheck(tab, std::chrono::milliseconds(0)); });
    connect(&m_follow, &ItemFollow::removing, &m_naming, &FileNaming::itemRemoving);
    // A new file is there to be typed into.
    connect(&m_naming, &FileNaming::fileMade, this, &CodeWorkspace::showFile);
}

void CodeWorkspace::forwardSignals()
{
    connect(&m_folders, &TreeFolders::foldersChanged, this, &CodeWorkspace::foldersChanged);
    connect(&m_seen, &SeenMarks::seenChanged, this, &CodeWorkspace::seenChanged);
    connect(&m_messages, &WorkspaceMessages::problemChanged, this, &CodeWorkspace::problemChanged);
    connect(&m_messages, &WorkspaceMessages::noticeChanged, this, &CodeWorkspace::noticeChanged);
    connect(&m_checkouts, &RepositoryCheckouts::checkoutsChanged, this, &CodeWorkspace::checkoutsChanged);
    connect(&m_checkouts, &RepositoryCheckouts::repositoryChanged, this, &CodeWorkspace::repositoryChanged);
    connect(&m_agents, &CheckoutAgents::agentsChanged, this, &CodeWorkspace::agentsChanged);
    connect(&m_log, &CheckoutLog::logChanged, this, &CodeWorkspace::logChanged);
    connect(&m_naming, &FileNaming::namingChanged, this, &CodeWorkspace::namingChanged);
    connect(&m_viewChoices, &CodeViewChoices::sidebarChanged, this, &CodeWorkspace::sidebarChanged);
    connect(&m_viewChoices, &CodeViewChoices::rendersMarkdownChanged, this, &CodeWorkspace::rendersMarkdownChanged);
}

bool CodeWorkspace::openCheckout(const QString& folder)
{
    if (!saveDirtyTabs())
        return false;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // The agent of the checkout left behind is told of no open file.
    if (const std::optional<QString>& left = m_checkouts.checkout(); left && *left != root)
        AgentSignal::writeActiveFile(QString(), *left);
    m_openTabs.drop();
    m_checkoutScan.close();
    m_messages.setProblem(std::nullopt);
    // The marks of the new checkout load with its first scan.
    m_seen.clear();
    m_checkouts.setCheckout(root);
    m_languageTools.reset(root);
    m_restorePending = true;
    m_agents.followWithAgent(root);
    m_log.clear();
    if (const std::optional<QUuid>& repoID = m_checkouts.repoID()) {
        QJsonObject remembered = TextDictionary::read(m_defaults, DefaultsKeys::codeCheckouts);
        remembered.insert(uuidText(*repoID), root);
        TextDictionary::write(m_defaults, DefaultsKeys::codeCheckouts, remembered);
    }

    m_checkoutScan.open(root);

    // Results of the checkout left behind go; with no scan yet there is
    // nothing to search, and the first scan searches again.
    m_search.run();
    m_branchWork.load();
    return true;
}

bool CodeWorkspace::saveDirtyTabs()
{
    return m_saving.saveDirtyTabs();
}

void CodeWorkspace::closeCheckout()
{
    m_openTabs.drop();
    // The agent in the checkout that goes hears that no file is open there
    // any more, and the checkout's language servers end with it.
    m_share.shareActiveFile();
    m_languageTools.stopServers();
    m_checkoutScan.close();
    m_checkouts.setCheckout(std::nullopt);
    m_messages.setProblem(std::nullopt);
}

void CodeWorkspace::refresh()
{
    m_checkoutScan.rescan();
    m_checkouts.reloadCheckouts();
    // A "git add" or "git reset" elsewhere changes only the index, which the
    // scan does not compare: the status is read again for every change.
    git().read(checkout());
    m_branchWork.check();
}

void CodeWorkspace::scanApplied(CheckoutScan::Applied applied)
{
    const std::optional<TreeScan>& scan = m_checkoutScan.scan();
    // Files past a scan's limit change without changing the scan.
    if (applied.changed || (scan && scan->truncated)) {
        // Tabs whose file left the scan close while clean; dirty ones stay.
        const QList<OpenFile*> open = m_openTabs.tabs();
        for (OpenFile* each : open) {
            if (const std::optional<CodeFile> entry = m_files.fileEntry(each->path()))
                m_outside.refreshDocument(each, *entry);
            else if (!each->document().isDirty)
                m_openTabs.close(each);
        }
    }
    if (scan && m_restorePending) {
        m_restorePending = false;
        m_seen.loadSeen();
        m_folders.expandChangedFolders();
        m_opening.restoreTabs();
    } else if (applied.changed) {
        if (const OpenFile* selected = m_openTabs.selectedTab())
            if (const std::optional<CodeFile> entry = m_checkoutScan.scannedFile(selected->path()))
                m_seen.markSeen(*entry);
    }
    // After the tabs, whose unsaved texts are searched in place of the files.
    if (applied.changed && !m_search.options().query.isEmpty())
        m_search.run();
    // A file asked for from outside opens once the last scan is in.
    if (!applied.followed)
        m_requests.openPendingFile();
}

void CodeWorkspace::openTerminal(const QString& folder, const std::optional<QString>& text)
{
    if (checkout())
        Q_EMIT terminalAsked(folder, text);
}

void CodeWorkspace::showFile(const QString& path)
{
    m_opening.open(path, TabKind::kept);
    if (OpenFile* selected = m_openTabs.selectedTab())
        selected->editor().focus();
}

void CodeWorkspace::showElsewhere(const QString& file)
{
    if (openLooseFile)
        openLooseFile(file);
}

#include "moc_code_workspace.cpp"
