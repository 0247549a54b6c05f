#include "code/workspace/code_workspace.h"

#include "code/workspace/agent_signal.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/code_log.h"
#include "code/workspace/file_path.h"
#include "code/workspace/text_dictionary.h"
#include "git/git_ref_name.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/recent_documents.h"
#include "platform/uuid_text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QList<CodeWorkspace*>& liveWorkspaces()
{
    static QList<CodeWorkspace*> workspaces;
    return workspaces;
}

bool isExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

CodeWorkspace::CodeWorkspace(Defaults& defaults, Drafts drafts, QObject* parent)
    : CodeWorkspace(defaults, std::move(drafts), Timing{}, parent)
{}

CodeWorkspace::CodeWorkspace(Defaults& defaults, Drafts drafts, Timing timing, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_timing(std::move(timing)),
      m_openTabs(m_defaults, std::move(drafts), {m_timing.draftDelay, m_timing.now},
                 [this] { return m_checkouts.checkout(); })
{
    m_defaults.remove(DefaultsKeys::codeReviewed);
    m_search.inputs = CodeSearch::inputsOf(m_checkouts, m_checkoutScan, m_openTabs);
    m_languageTools.tabs = [this] { return m_openTabs.tabs(); };
    m_languageTools.repositoryFolder = [this] {
        return m_checkouts.accessing() ? m_checkouts.accessing() : m_checkouts.checkout();
    };
    m_languageTools.openKept = [this](const QString& path) { open(path, TabKind::kept); };
    connectParts();
    forwardSignals();
    liveWorkspaces().append(this);
}

CodeWorkspace::~CodeWorkspace()
{
    liveWorkspaces().removeOne(this);
}

const QList<CodeWorkspace*>& CodeWorkspace::live()
{
    return liveWorkspaces();
}

void CodeWorkspace::connectParts()
{
    connect(&m_repoLinks, &RepoLinks::changed, this, &CodeWorkspace::repoLinksChanged);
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
    connect(&m_branchWork, &BranchWork::notice, &m_messages, &WorkspaceMessages::setNotice);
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
    connect(&m_naming, &FileNaming::fileMade, this, [this](const QString& path) {
        open(path, TabKind::kept);
        // The new file is there to be typed into.
        if (OpenFile* made = m_openTabs.selectedTab())
            made->editor().focus();
    });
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

void CodeWorkspace::refresh()
{
    m_checkoutScan.rescan();
    m_checkouts.reloadCheckouts();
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
        restoreTabs();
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
        openPendingFile();
}

void CodeWorkspace::open(const QString& path, TabKind kind, Asker asker)
{
    // A link leading out of the checkout opens in a window of its own, and
    // only when the user asked for it: a checkout's contents never open a file
    // elsewhere on their own. One leading to another scanned file opens that
    // file.
    if (const std::optional<QString> target =
            checkout() ? CheckoutPath::symlinkTarget(path, *checkout()) : std::nullopt) {
        if (target->startsWith(u'/')) {
            if (openLooseFile && asker == Asker::user)
                openLooseFile(*target);
            return;
        }
        if (*target != path && m_checkoutScan.scannedFile(*target)) {
            open(*target, kind, asker);
            return;
        }
    }
    if (OpenFile* existing = m_openTabs.tab(path)) {
        if (kind == TabKind::kept)
            existing->setPreview(false);
        m_openTabs.select(existing);
        return;
    }
    const std::optional<CodeFile> entry = m_files.fileEntry(path);
    if (!entry)
        return;
    const std::optional<CodeDocument> document = m_files.loadDocument(*entry);
    if (!document)
        return;
    auto* opened = new OpenFile(*document, kind == TabKind::preview);
    m_openTabs.add(opened);
    if (!document->unreadable) {
        m_issues.loadEditor(opened, document->disk.value_or(QString()), false);
        m_languageTools.installAssist(opened);
    }
    m_openTabs.select(opened);
}

void CodeWorkspace::openAt(const QString& path, int line, TextRange range)
{
    open(path, TabKind::preview);
    if (m_openTabs.selectedPath() == path)
        m_openTabs.selectedTab()->editor().reveal(line, range);
}

void CodeWorkspace::stepChangedFile(int step)
{
    const QList<CodeFile> changed = m_checkoutScan.changedFiles();
    if (changed.isEmpty())
        return;
    const auto count = int(changed.size());
    const auto at =
        std::ranges::find_if(changed, [&](const CodeFile& file) { return file.path == m_openTabs.selectedPath(); });
    const int target = at != changed.cend() ? int(at - changed.cbegin()) + step : (step > 0 ? step - 1 : step);
    open(changed.at(((target % count) + count) % count).path, TabKind::preview);
}

void CodeWorkspace::restoreTabs()
{
    if (!checkout())
        return;
    // Everything is read before the first open, which stores the tabs anew.
    const OpenTabs::Stored stored = m_openTabs.stored();
    QStringList paths = stored.paths;
    const QSet<QString> previews(stored.previews.cbegin(), stored.previews.cend());
    const QStringList draftList = m_openTabs.writtenDrafts().loadAll(*checkout());
    const QSet<QString> drafted(draftList.cbegin(), draftList.cend());

    QStringList extra;
    for (const QString& path : drafted)
        if (!paths.contains(path))
            extra.append(path);
    std::sort(extra.begin(), extra.end());
    paths += extra;

    for (const QString& path : std::as_const(paths)) {
        if (!m_files.fileEntry(path))
            continue;
        const bool preview = previews.contains(path) && !drafted.contains(path);
        open(path, preview ? TabKind::preview : TabKind::kept, Asker::workspace);
        if (drafted.contains(path))
            if (OpenFile* restored = m_openTabs.tab(path))
                m_saving.restoreDraft(restored);
    }
    if (stored.active)
        if (OpenFile* selected = m_openTabs.tab(*stored.active))
            m_openTabs.select(selected);
    if (const QList<CodeFile> changed = m_checkoutScan.changedFiles();
        m_openTabs.tabs().isEmpty() && !changed.isEmpty()) {
        const auto unseen =
            std::ranges::find_if(changed, [this](const CodeFile& file) { return m_seen.isUnseen(file); });
        open((unseen != changed.cend() ? *unseen : changed.first()).path, TabKind::preview, Asker::workspace);
    }
}

void CodeWorkspace::reopenClosedTab()
{
    while (const std::optional<QString> path = m_openTabs.takeClosed()) {
        if (m_files.fileEntry(*path)) {
            open(*path, TabKind::kept);
            return;
        }
    }
}

void CodeWorkspace::openInNewWindow(OpenFile* tab)
{
    if (!checkout() || !m_saving.save(tab))
        return;
    const QString file = *checkout() + u'/' + tab->path();
    m_openTabs.close(tab);
    if (openLooseFile)
        openLooseFile(file);
}

void CodeWorkspace::handleTurnEnded(const QString& path)
{
    if (!live().isEmpty() && live().constFirst() == this)
        m_publish.publishAfterTurn(path);
}

void CodeWorkspace::openTerminal(const QString& folder, const std::optional<QString>& text)
{
    if (checkout())
        Q_EMIT terminalAsked(folder, text);
}

std::optional<CodeRepoLink> CodeWorkspace::currentRepo() const
{
    return repoID() ? m_repoLinks.find(*repoID()) : std::nullopt;
}

void CodeWorkspace::addRepository(const QString& folder)
{
    const QString path = RepositoryCheckouts::cleanFolder(folder);
    if (const auto repository = GitRepository::open(path); !repository) {
        m_messages.setProblem(repository.error().message());
        return;
    }
    const QList<CodeRepoLink>& links = m_repoLinks.links();
    if (const auto linked = std::ranges::find(links, path, &CodeRepoLink::path); linked != links.cend()) {
        openLinkedRepository(*linked);
        return;
    }
    if (auto noted = RecentDocuments::add(path); !noted)
        qCWarning(lcCode, "%s", qPrintable(noted.error().message()));
    openLinkedRepository(m_repoLinks.add(path));
}

void CodeWorkspace::chooseRepository()
{
    if (!chooseFolder)
        return;
    const std::optional<QString> folder =
        chooseFolder(QStringLiteral("Add"), QStringLiteral("Choose a repository's folder. Add the main checkout — its "
                                                           "agent worktrees come with it."));
    if (folder)
        addRepository(*folder);
}

bool CodeWorkspace::openLinkedRepository(CodeRepoLink link)
{
    if (!saveDirtyTabs())
        return false;
    closeRepository();
    m_checkouts.setRepoID(link.id);
    m_defaults.setString(DefaultsKeys::codeRepo, uuidText(link.id));
    if (memory.store)
        memory.store(DefaultsKeys::codeRepo.toString(), uuidText(link.id));

    // The bookmark is the folder's path as it was linked; a link from
    // elsewhere may hold bytes that lead nowhere here, and then the stored
    // path serves and becomes the bookmark.
    const QString bookmarked = FilePath::text(link.bookmark);
    const bool resolves = isExistingFolder(bookmarked);
    const QString folder = resolves ? bookmarked : link.path;
    if (!isExistingFolder(folder)) {
        m_messages.setProblem(QStringLiteral("Tavrin can no longer open ") + link.path +
                              QStringLiteral(". Remove it and add the folder again."));
        return true;
    }
    if (!resolves)
        m_repoLinks.setBookmark(link.id, FilePath::bytes(folder));
    const QJsonValue remembered =
        TextDictionary::read(m_defaults, DefaultsKeys::codeCheckouts).value(uuidText(link.id));
    openRepositoryFolder(folder, remembered.isString() ? std::optional(remembered.toString()) : std::nullopt);
    return true;
}

void CodeWorkspace::openOrLink(const QString& folder)
{
    const QList<CodeRepoLink>& links = m_repoLinks.links();
    const auto linked = std::ranges::find_if(
        links, [&](const CodeRepoLink& link) { return CheckoutPath::samePath(link.path, folder); });
    if (linked != links.cend())
        openLinkedRepository(*linked);
    else
        addRepository(folder);
}

void CodeWorkspace::openRepositoryFolder(const QString& folder, const std::optional<QString>& remembered)
{
    if (const auto repository = GitRepository::open(folder); !repository) {
        m_messages.setProblem(repository.error().message());
        return;
    }
    m_checkouts.setRepository(repoID(), folder);
    if (checkouts().isEmpty())
        return;
    const auto chosen = std::ranges::find_if(
        checkouts(), [&](const GitRepository::Worktree& each) { return remembered && each.path == *remembered; });
    openCheckout(chosen != checkouts().cend() ? chosen->path : checkouts().first().path);
}

void CodeWorkspace::selectRepository()
{
    const QList<CodeRepoLink>& links = m_repoLinks.links();
    if (repoID() || links.isEmpty())
        return;
    std::optional<QString> wanted;
    if (memory.value) {
        if (const std::optional<QJsonValue> value = memory.value(DefaultsKeys::codeRepo.toString());
            value && value->isString())
            wanted = value->toString();
    }
    if (!wanted)
        wanted = m_defaults.stringValue(DefaultsKeys::codeRepo);
    const std::optional<QUuid> id = wanted ? parseUuid(*wanted) : std::nullopt;
    const auto found = id ? std::ranges::find(links, *id, &CodeRepoLink::id) : links.cend();
    openLinkedRepository(found != links.cend() ? *found : links.first());
}

void CodeWorkspace::repoLinksChanged()
{
    m_cloneDiscovery.rediscover(m_repoLinks.links());
    if (!repoID() || currentRepo())
        return;
    closeRepository();
    m_checkouts.setRepoID(std::nullopt);
    if (!m_repoLinks.links().isEmpty())
        openLinkedRepository(m_repoLinks.links().first());
}

void CodeWorkspace::closeRepository()
{
    m_openTabs.drop();
    // The agent in the checkout that goes hears that no file is open there
    // any more, and the checkout's language servers end with it.
    m_share.shareActiveFile();
    m_languageTools.stopServers();
    m_checkoutScan.close();
    m_checkouts.setCheckout(std::nullopt);
    m_messages.setProblem(std::nullopt);
    m_checkouts.setRepository(repoID(), std::nullopt);
}

Project* CodeWorkspace::currentProject(const QList<Project*>& projects)
{
    const std::optional<CodeRepoLink> repo = currentRepo();
    return repo ? projectOf(*repo, projects) : nullptr;
}

Project* CodeWorkspace::projectOf(const CodeRepoLink& link, const QList<Project*>& projects)
{
    const std::optional<QString> origin = m_repoLinks.remotePath(link);
    if (!origin)
        return nullptr;
    const auto found = std::ranges::find_if(projects, [&](const Project* project) {
        return !project->isDeleted() && project->remote() && project->remote()->fullName().toLower() == *origin;
    });
    return found == projects.cend() ? nullptr : *found;
}

void CodeWorkspace::discoverClones(const QSet<QString>& remotes)
{
    m_cloneDiscovery.discover(remotes, m_repoLinks.links());
}

void CodeWorkspace::locateClone(const QString& folder)
{
    reloadCheckouts();
    const auto listedAt = [&]() -> std::optional<QString> {
        for (const GitRepository::Worktree& each : checkouts()) {
            if (CheckoutPath::samePath(each.path, folder))
                return each.path;
        }
        return std::nullopt;
    };
    if (!listedAt()) {
        // The name only finds the folder's checkout and repository; no such
        // file is read or written.
        const std::optional<FileRequest> request =
            FileRequest::forFile(RepositoryCheckouts::cleanFolder(folder) + QStringLiteral("/.tavrin-locate"));
        if (request) {
            // The main working tree is what gets linked, a worktree of it
            // comes along.
            openOrLink(request->repository.toLocalFile());
            reloadCheckouts();
        }
    }
    const std::optional<QString> found = listedAt();
    if (!found || (checkout() && *checkout() == RepositoryCheckouts::cleanFolder(*found)))
        return;
    openCheckout(*found);
}

void CodeWorkspace::openRepository(const QString& remotePath, const QString& branch,
                                   const std::optional<QString>& mergedHead, const QString& ref)
{
    // The branch reaches git when the clean-up runs.
    if (!GitRefName::isValidBranch(branch)) {
        qCWarning(lcCode) << "a merged branch with a name git refuses is not offered for clean-up";
        return;
    }
    const QString wanted = remotePath.toLower();
    const QList<CodeRepoLink>& links = m_repoLinks.links();
    const auto match =
        std::ranges::find_if(links, [&](const CodeRepoLink& link) { return m_repoLinks.remotePath(link) == wanted; });
    if (match == links.cend() || match->id != repoID())
        return;
    reloadCheckouts();
    for (const GitRepository::Worktree& each : checkouts()) {
        if (!each.isMain && each.branch == branch) {
            m_branchWork.setCleanup(
                BranchWork::Cleanup{.tree = each.path, .branch = branch, .mergedHead = mergedHead, .ref = ref});
            return;
        }
    }
}

void CodeWorkspace::openRequest(const FileRequest& request)
{
    m_messages.setNotice(std::nullopt);
    const QString repository = request.repository.toLocalFile();
    const QString asked = request.checkout.toLocalFile();
    const std::optional<CodeRepoLink> current = currentRepo();
    if (!current || !CheckoutPath::samePath(current->path, repository))
        openOrLink(repository);
    if (checkout() && !CheckoutPath::samePath(*checkout(), asked)) {
        reloadCheckouts();
        const auto listed = std::ranges::find_if(
            checkouts(), [&](const GitRepository::Worktree& each) { return CheckoutPath::samePath(each.path, asked); });
        if (listed != checkouts().cend())
            openCheckout(listed->path);
    }
    if (!checkout() || !CheckoutPath::samePath(*checkout(), asked)) {
        if (openLooseFile)
            openLooseFile(request.file.toLocalFile());
        return;
    }
    m_pendingOpen = request;
    // Without a scan yet, the coming one opens it; a scan that does not list
    // it gets one more try.
    if (!m_checkoutScan.scan())
        return;
    if (m_checkoutScan.scannedFile(request.path))
        openPendingFile();
    else
        m_checkoutScan.rescan();
}

void CodeWorkspace::openPendingFile()
{
    if (!m_pendingOpen)
        return;
    const FileRequest request = *std::exchange(m_pendingOpen, std::nullopt);
    if (!m_checkoutScan.scannedFile(request.path)) {
        if (openLooseFile)
            openLooseFile(request.file.toLocalFile());
        return;
    }
    open(request.path, TabKind::kept);
    // The file was asked for to be worked on: typing goes straight to it.
    if (OpenFile* selected = m_openTabs.selectedTab())
        selected->editor().focus();
}

void CodeWorkspace::openCodeRequest(const QString& remotePath, const std::optional<QString>& branch)
{
    m_messages.setNotice(std::nullopt);
    const QString wanted = remotePath.toLower();
    const auto isWanted = [&](const CodeRepoLink& link) {
        const std::optional<QString> origin = m_repoLinks.remotePath(link);
        return origin && origin->toLower() == wanted;
    };
    const std::optional<CodeRepoLink> current = currentRepo();
    if (!current || !isWanted(*current)) {
        const QList<CodeRepoLink>& links = m_repoLinks.links();
        const QList<DiscoveredClone>& clones = m_cloneDiscovery.discovered();
        const auto linked = std::ranges::find_if(links, isWanted);
        const auto found =
            std::ranges::find_if(clones, [&](const DiscoveredClone& clone) { return clone.remotePath == wanted; });
        if (linked != links.cend()) {
            if (!openLinkedRepository(*linked))
                return;
        } else if (found != clones.cend()) {
            addRepository(found->folder);
        } else {
            m_messages.setNotice(
                QStringLiteral("There's no clone of %1 on this computer that Tavrin knows of. Add its folder "
                               "from the repository menu at the top.")
                    .arg(wanted));
            return;
        }
    }
    if (!branch)
        return;
    // A worktree made since the repository opened counts.
    reloadCheckouts();
    const std::optional<GitRepository::Worktree> onBranch = worktreeForBranch(*branch);
    if (!onBranch) {
        m_messages.setNotice(
            QStringLiteral("No checkout on this computer is on %1. Make a worktree for it \u2014 or ask Claude "
                           "to \u2014 and it will be listed.")
                .arg(*branch));
        return;
    }
    if (!checkout() || !CheckoutPath::samePath(*checkout(), onBranch->path))
        openCheckout(onBranch->path);
}
