#include "code/workspace/code_workspace.h"

#include "code/workspace/agent_signal.h"
#include "code/workspace/file_path.h"
#include "code/workspace/text_dictionary.h"
#include "git/git_repository.h"
#include "git/working_tree_scanner.h"
#include "platform/background_work.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/user_file_reader.h"
#include "platform/uuid_text.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>

CodeWorkspace::CodeWorkspace(Defaults& defaults, Drafts drafts, QObject* parent)
    : CodeWorkspace(defaults, std::move(drafts), Timing{}, parent)
{}

CodeWorkspace::CodeWorkspace(Defaults& defaults, Drafts drafts, Timing timing, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_drafts(std::move(drafts)), m_timing(std::move(timing))
{
    m_defaults.remove(DefaultsKeys::codeReviewed);
    m_repos = CodeRepoLink::decodeList(m_defaults.dataValue(DefaultsKeys::codeRepos).value_or(QByteArray()));
    m_search.inputs = CodeSearch::inputsOf(*this);
    // Another window stored the linked repositories; a store of this one's
    // own reads back what it has and changes nothing.
    connect(
        &m_defaults, &Defaults::changed, this,
        [this](const QString& key) {
            if (key == DefaultsKeys::codeRepos)
                reloadRepos();
        },
        Qt::QueuedConnection);
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        pollPass();
        if (!m_poll.isActive())
            m_poll.start(pollPace());
    });
}

CodeWorkspace::~CodeWorkspace()
{
    if (m_discovering)
        m_discovering->request_stop();
    qDeleteAll(m_tabs);
}

bool CodeWorkspace::openCheckout(const QString& folder)
{
    if (!saveDirtyTabs())
        return false;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // The agent of the checkout left behind is told of no open file.
    if (m_checkout && *m_checkout != root)
        AgentSignal::writeActiveFile(QString(), *m_checkout);
    dropTabs();
    m_scan.reset();
    setProblem(std::nullopt);
    // The marks of the new checkout load with its first scan.
    setSeen({});
    m_checkout = root;
    resetLanguageServers(root);
    ++m_generation;
    m_isScanning = false;
    m_rescanPending = false;
    m_scanIsStale = false;
    m_restorePending = true;
    followWithAgent(root);
    m_base = CodeBase::lastCommit();
    if (!m_log.isEmpty()) {
        m_log.clear();
        Q_EMIT logChanged();
    }
    m_scanner = std::make_shared<WorkingTreeScanner>(root);
    if (m_repoID) {
        QJsonObject remembered = TextDictionary::read(m_defaults, DefaultsKeys::codeCheckouts);
        remembered.insert(uuidText(*m_repoID), root);
        TextDictionary::write(m_defaults, DefaultsKeys::codeCheckouts, remembered);
    }

    // The first scan runs while the watcher sets itself up.
    rescan();

    // A linked worktree keeps its repository elsewhere: commits and branch
    // changes made there are watched too. Objects come and go with every
    // commit and fetch without changing what the workspace shows.
    QStringList watched{root};
    FolderWatcher::Options options = m_timing.watcher;
    if (const auto repository = GitRepository::open(root)) {
        const QString common = QDir::cleanPath((*repository)->commonDir());
        if (!common.startsWith(root + u'/'))
            watched.append(common);
        options.skipped.append(common + QStringLiteral("/objects"));
    }
    m_watcher.reset();
    m_watcher = std::make_unique<FolderWatcher>(
        watched, [this] { refresh(); }, options);

    Q_EMIT tabsChanged();
    Q_EMIT selectedPathChanged();
    Q_EMIT scanChanged();
    // Results of the checkout left behind go; with no scan yet there is
    // nothing to search, and the first scan searches again.
    m_search.run();
    startBranchLoad();
    return true;
}

void CodeWorkspace::dropTabs()
{
    for (OpenFile* open : std::as_const(m_tabs))
        open->deleteLater();
    m_tabs.clear();
    m_selectedPath.reset();
    m_closedPaths.clear();
}

bool CodeWorkspace::saveDirtyTabs()
{
    for (OpenFile* each : QList<OpenFile*>(m_tabs)) {
        if (each->document().isDirty && !save(each)) {
            select(each);
            return false;
        }
    }
    return true;
}

void CodeWorkspace::rescan()
{
    if (!m_scanner)
        return;
    if (m_isScanning) {
        m_rescanPending = true;
        return;
    }
    m_isScanning = true;
    runInBackground(
        this,
        [scanner = m_scanner, base = m_base] {
            QElapsedTimer clock;
            clock.start();
            auto scan = scanner->scan(base);
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            return std::pair{scan ? std::optional(std::move(*scan)) : std::nullopt, seconds};
        },
        [this, generation = m_generation](std::pair<std::optional<TreeScan>, double> done) {
            applyScan(std::move(done.first), done.second, generation);
        });
}

void CodeWorkspace::applyScan(std::optional<TreeScan> scan, double seconds, quint64 generation)
{
    if (generation != m_generation)
        return;
    m_lastScanDuration = seconds;
    m_isScanning = false;
    // The workspace changed files while this scan ran: its result may miss
    // them, so another scan decides.
    if (m_scanIsStale) {
        m_scanIsStale = false;
        m_rescanPending = false;
        rescan();
        return;
    }
    const bool changed = scan && scan != m_scan;
    if (changed) {
        m_scan = std::move(scan);
        Q_EMIT scanChanged();
    }
    // Files past a scan's limit change without changing the scan.
    if (changed || (m_scan && m_scan->truncated)) {
        // Tabs whose file left the scan close while clean; dirty ones stay.
        const QList<OpenFile*> open = m_tabs;
        for (OpenFile* each : open) {
            if (const std::optional<CodeFile> entry = fileEntry(each->path()))
                refreshDocument(each, *entry);
            else if (!each->document().isDirty)
                closeTab(each);
        }
    }
    if (m_scan && m_restorePending) {
        m_restorePending = false;
        loadSeen();
        expandChangedFolders();
        restoreTabs();
    } else if (changed) {
        if (const OpenFile* selected = selectedTab())
            if (const std::optional<CodeFile> entry = scannedFile(selected->path()))
                markSeen(*entry);
    }
    // After the tabs, whose unsaved texts are searched in place of the files.
    if (changed && !m_search.options().query.isEmpty())
        m_search.run();
    if (m_rescanPending) {
        m_rescanPending = false;
        rescan();
    } else {
        // A file asked for from outside opens once the last scan is in.
        openPendingFile();
    }
}

OpenFile* CodeWorkspace::tab(const QString& path) const
{
    const auto found = std::ranges::find_if(m_tabs, [&](const OpenFile* each) { return each->path() == path; });
    return found == m_tabs.cend() ? nullptr : *found;
}

OpenFile* CodeWorkspace::selectedTab() const
{
    return m_selectedPath ? tab(*m_selectedPath) : nullptr;
}

std::optional<CodeFile> CodeWorkspace::scannedFile(const QString& path) const
{
    if (!m_scan)
        return std::nullopt;
    const auto found = std::ranges::find_if(m_scan->files, [&](const CodeFile& file) { return file.path == path; });
    if (found == m_scan->files.cend())
        return std::nullopt;
    return *found;
}

std::optional<CodeFile> CodeWorkspace::fileEntry(const QString& path) const
{
    if (std::optional<CodeFile> entry = scannedFile(path))
        return entry;
    if (!m_scan || !m_scan->truncated)
        return std::nullopt;
    const std::optional<QByteArray> file = diskPath(path);
    if (!file)
        return std::nullopt;
    // The id covers every byte, so no size limit applies here; only what is
    // no regular file is refused.
    const auto opened = UserFileReader::open(FilePath::text(*file));
    if (!opened)
        return std::nullopt;
    const QByteArray bytes = (*opened)->readAll();
    if ((*opened)->error() != QFileDevice::NoError)
        return std::nullopt;
    CodeFile entry{.path = path, .status = FileStatus::added, .workID = ObjectID::forBlob(bytes)};
    const auto repository = GitRepository::open(*m_checkout);
    if (repository && m_scan->baseCommit) {
        // Down the base commit's trees, one name at a time.
        auto header = (*repository)->commitTree(*m_scan->baseCommit);
        std::optional<ObjectID> tree = header ? std::optional(header->tree) : std::nullopt;
        const QStringList names = path.split(u'/');
        for (qsizetype index = 0; tree && index < names.size(); ++index) {
            const auto entries = (*repository)->treeEntries(*tree);
            tree.reset();
            if (!entries)
                break;
            const auto found = std::ranges::find_if(
                *entries, [&](const GitRepository::TreeEntry& each) { return each.name == names[index]; });
            if (found == entries->cend())
                break;
            if (index + 1 == names.size())
                entry.baseID = found->id;
            else if (found->mode == u"40000")
                tree = found->id;
        }
    }
    if (entry.baseID)
        entry.status = entry.baseID == entry.workID ? FileStatus::unchanged : FileStatus::modified;
    return entry;
}

std::optional<CodeDocument> CodeWorkspace::loadDocument(const CodeFile& file) const
{
    if (!m_checkout)
        return std::nullopt;
    CodeDocument document{.path = file.path, .status = file.status, .baseID = file.baseID};
    if (file.baseID) {
        if (const std::optional<DecodedText> base = decodedBlob(*file.baseID)) {
            document.base = base->text;
            document.lineEndings = base->lineEndings;
        } else {
            document.unreadable = notTextMessage;
        }
    }
    if (!document.unreadable) {
        const DiskRead read = readDisk(file.path);
        document.unreadable = read.unreadable;
        if (read.text) {
            document.disk = read.text->text;
            document.lineEndings = read.text->lineEndings;
            document.encoding = read.text->encoding;
        }
    }
    if (file.status == FileStatus::ignored)
        document.base = document.disk.value_or(QString());
    return document;
}

void CodeWorkspace::open(const QString& path, TabKind kind)
{
    // A link leading out of the checkout opens in a window of its own; one
    // leading to another scanned file opens that file.
    if (const std::optional<QString> target = m_checkout ? symlinkTarget(path, *m_checkout) : std::nullopt) {
        if (target->startsWith(u'/')) {
            if (openLooseFile)
                openLooseFile(*target);
            return;
        }
        if (*target != path && scannedFile(*target)) {
            open(*target, kind);
            return;
        }
    }
    if (OpenFile* existing = tab(path)) {
        if (kind == TabKind::kept)
            existing->setPreview(false);
        select(existing);
        return;
    }
    const std::optional<CodeFile> entry = fileEntry(path);
    if (!entry)
        return;
    const std::optional<CodeDocument> document = loadDocument(*entry);
    if (!document)
        return;
    auto* opened = new OpenFile(*document, kind == TabKind::preview);
    wireEditor(opened);

    const auto replaced = std::ranges::find_if(
        m_tabs, [](const OpenFile* each) { return each->isPreview() && !each->document().isDirty; });
    if (kind == TabKind::preview && replaced != m_tabs.end()) {
        OpenFile* old = *replaced;
        closeInLanguageServer(old);
        *replaced = opened;
        discardDraft(old);
        old->deleteLater();
    } else if (OpenFile* selected = selectedTab()) {
        m_tabs.insert(m_tabs.indexOf(selected) + 1, opened);
    } else {
        m_tabs.append(opened);
    }
    if (!document->unreadable) {
        loadEditor(opened, document->disk.value_or(QString()), false);
        installAssist(opened);
    }
    Q_EMIT tabsChanged();
    select(opened);
}

void CodeWorkspace::select(OpenFile* tab)
{
    setSelectedPath(tab->path());
    if (const std::optional<CodeFile> entry = scannedFile(tab->path()))
        markSeen(*entry);
    shareActiveFile();
    storeTabs();
}

DiffEditorProxy& CodeWorkspace::activeEditor()
{
    OpenFile* selected = selectedTab();
    return selected ? selected->editor() : m_idleEditor;
}

QList<CodeFile> CodeWorkspace::files() const
{
    QList<CodeFile> changed;
    if (!m_scan)
        return changed;
    for (const CodeFile& file : m_scan->files)
        if (file.isChanged())
            changed.append(file);
    return changed;
}

void CodeWorkspace::stepChangedFile(int step)
{
    const QList<CodeFile> changed = files();
    if (changed.isEmpty())
        return;
    const auto count = int(changed.size());
    const auto at = std::ranges::find_if(changed, [&](const CodeFile& file) { return file.path == m_selectedPath; });
    const int target = at != changed.cend() ? int(at - changed.cbegin()) + step : (step > 0 ? step - 1 : step);
    open(changed.at(((target % count) + count) % count).path, TabKind::preview);
}

void CodeWorkspace::stepTab(int step)
{
    OpenFile* selected = selectedTab();
    const auto count = int(m_tabs.size());
    if (!selected || count < 2)
        return;
    select(m_tabs.at((int(m_tabs.indexOf(selected)) + step + count) % count));
}

void CodeWorkspace::setSelectedPath(const std::optional<QString>& path)
{
    if (path == m_selectedPath)
        return;
    m_selectedPath = path;
    Q_EMIT selectedPathChanged();
}

void CodeWorkspace::wireEditor(OpenFile* tab)
{
    const QPointer<OpenFile> guarded(tab);
    const QPointer<CodeWorkspace> workspace(this);
    tab->editor().onEdit = [guarded, workspace] {
        // A file that cannot be edited here takes no edits, whatever the
        // editor still holds.
        if (!guarded || !workspace || guarded->document().unreadable)
            return;
        CodeDocument document = guarded->document();
        document.isDirty = !guarded->matchesDisk();
        guarded->setDocument(document);
        workspace->scheduleDraftWrite(guarded);
        if (guarded->isPreview()) {
            guarded->setPreview(false);
            workspace->storeTabs();
        }
        workspace->syncLanguageServer(guarded);
        workspace->runSyntaxCheck(guarded, workspace->m_timing.checkDelay);
    };
    tab->editor().onSelection = [guarded, workspace](const std::optional<LineSelection>& selection) {
        if (guarded && workspace)
            workspace->selectionChanged(guarded, selection);
    };
    tab->editor().onConflicts = [guarded](int count) {
        if (guarded)
            guarded->setConflictCount(count);
    };
    tab->editor().onLoad = [guarded, workspace] {
        if (guarded && workspace)
            workspace->syncLanguageServer(guarded);
    };
}

void CodeWorkspace::loadEditor(OpenFile* tab, const QString& text, bool keepsScroll)
{
    tab->editor().load({tab->document().base, text, keepsScroll});
    // New text, so the issues shown are looked for again.
    runSyntaxCheck(tab, std::chrono::milliseconds(0));
}

void CodeWorkspace::setProblem(const std::optional<QString>& problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}
