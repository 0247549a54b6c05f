#include "code/workspace/code_workspace.h"

#include "code/workspace/agent_signal.h"
#include "code/workspace/file_path.h"
#include "code/workspace/text_dictionary.h"
#include "git/git_repository.h"
#include "git/whole_file.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/user_file_reader.h"
#include "platform/uuid_text.h"
#include "text/syntax_language.h"

#include <QDir>

#include <algorithm>

CodeWorkspace::CodeWorkspace(Defaults& defaults, Drafts drafts, QObject* parent)
    : CodeWorkspace(defaults, std::move(drafts), Timing{}, parent)
{}

namespace {

QList<CodeWorkspace*>& liveWorkspaces()
{
    static QList<CodeWorkspace*> workspaces;
    return workspaces;
}

} // namespace

CodeWorkspace::CodeWorkspace(Defaults& defaults, Drafts drafts, Timing timing, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_timing(std::move(timing)),
      m_openTabs(m_defaults, std::move(drafts), {m_timing.draftDelay, m_timing.now}, [this] { return m_checkout; })
{
    m_defaults.remove(DefaultsKeys::codeReviewed);
    m_search.inputs = CodeSearch::inputsOf(*this);
    connect(&m_repoLinks, &RepoLinks::changed, this, &CodeWorkspace::repoLinksChanged);
    connect(&m_checkoutScan, &CheckoutScan::applied, this, &CodeWorkspace::scanApplied);
    connect(&m_checkoutScan, &CheckoutScan::diskChanged, this, &CodeWorkspace::refresh);
    // A damaged repository is said while the last good scan stays shown; the
    // sentence goes once a scan succeeds again, unless another took its place.
    connect(&m_checkoutScan, &CheckoutScan::failureChanged, this, [this](const std::optional<QString>& previous) {
        if (const auto& failure = m_checkoutScan.failure())
            setProblem(failure);
        else if (previous && m_problem == previous)
            setProblem(std::nullopt);
    });
    connect(&m_openTabs, &OpenTabs::selected, this, [this](const OpenFile* tab) {
        if (const std::optional<CodeFile> entry = m_checkoutScan.scannedFile(tab->path()))
            markSeen(*entry);
        shareActiveFile();
    });
    connect(&m_openTabs, &OpenTabs::closing, &m_languageTools, &LanguageTools::close);
    connect(&m_openTabs, &OpenTabs::closed, this, &CodeWorkspace::shareActiveFile);
    m_languageTools.tabs = [this] { return m_openTabs.tabs(); };
    connect(&m_branchWork, &BranchWork::notice, this, &CodeWorkspace::setNotice);
    m_languageTools.repositoryFolder = [this] { return m_accessing ? m_accessing : m_checkout; };
    m_languageTools.openKept = [this](const QString& path) { open(path, TabKind::kept); };
    connect(&m_languageTools, &LanguageTools::serverIssuesShown, this, [this](OpenFile* tab) {
        cancelSyntaxCheck(tab);
        if (tab->path() == m_openTabs.selectedPath())
            shareActiveFile();
    });
    connect(&m_languageTools, &LanguageTools::serverIssuesDropped, this,
            [this](OpenFile* tab) { runSyntaxCheck(tab, std::chrono::milliseconds(0)); });
    liveWorkspaces().append(this);
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        pollPass();
        if (!m_poll.isActive())
            m_poll.start(pollPace());
    });
}

CodeWorkspace::~CodeWorkspace()
{
    liveWorkspaces().removeOne(this);
}

const QList<CodeWorkspace*>& CodeWorkspace::live()
{
    return liveWorkspaces();
}

bool CodeWorkspace::openCheckout(const QString& folder)
{
    if (!saveDirtyTabs())
        return false;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // The agent of the checkout left behind is told of no open file.
    if (m_checkout && *m_checkout != root)
        AgentSignal::writeActiveFile(QString(), *m_checkout);
    m_openTabs.drop();
    m_checkoutScan.close();
    setProblem(std::nullopt);
    // The marks of the new checkout load with its first scan.
    setSeen({});
    m_checkout = root;
    m_languageTools.reset(root);
    m_restorePending = true;
    followWithAgent(root);
    if (!m_log.isEmpty()) {
        m_log.clear();
        Q_EMIT logChanged();
    }
    if (m_repoID) {
        QJsonObject remembered = TextDictionary::read(m_defaults, DefaultsKeys::codeCheckouts);
        remembered.insert(uuidText(*m_repoID), root);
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
    for (OpenFile* each : QList<OpenFile*>(m_openTabs.tabs())) {
        if (each->document().isDirty && !save(each)) {
            m_openTabs.select(each);
            return false;
        }
    }
    return true;
}

void CodeWorkspace::scanApplied(CheckoutScan::Applied applied)
{
    const std::optional<TreeScan>& scan = m_checkoutScan.scan();
    // Files past a scan's limit change without changing the scan.
    if (applied.changed || (scan && scan->truncated)) {
        // Tabs whose file left the scan close while clean; dirty ones stay.
        const QList<OpenFile*> open = m_openTabs.tabs();
        for (OpenFile* each : open) {
            if (const std::optional<CodeFile> entry = fileEntry(each->path()))
                refreshDocument(each, *entry);
            else if (!each->document().isDirty)
                m_openTabs.close(each);
        }
    }
    if (scan && m_restorePending) {
        m_restorePending = false;
        loadSeen();
        expandChangedFolders();
        restoreTabs();
    } else if (applied.changed) {
        if (const OpenFile* selected = m_openTabs.selectedTab())
            if (const std::optional<CodeFile> entry = m_checkoutScan.scannedFile(selected->path()))
                markSeen(*entry);
    }
    // After the tabs, whose unsaved texts are searched in place of the files.
    if (applied.changed && !m_search.options().query.isEmpty())
        m_search.run();
    // A file asked for from outside opens once the last scan is in.
    if (!applied.followed)
        openPendingFile();
}

std::optional<CodeFile> CodeWorkspace::fileEntry(const QString& path) const
{
    if (std::optional<CodeFile> entry = m_checkoutScan.scannedFile(path))
        return entry;
    const std::optional<TreeScan>& scan = m_checkoutScan.scan();
    if (!scan || !scan->truncated)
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
    if (repository && scan->baseCommit) {
        // Down the base commit's trees, one name at a time.
        auto header = (*repository)->commitTree(*scan->baseCommit);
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
    const DiskRead read = readDisk(file.path);
    // A file too large to edit says so, even when its base is too large to
    // read as text as well.
    if (!document.unreadable || read.unreadable == overSizeMessage) {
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

void CodeWorkspace::open(const QString& path, TabKind kind, Asker asker)
{
    // A link leading out of the checkout opens in a window of its own, and
    // only when the user asked for it: a checkout's contents never open a file
    // elsewhere on their own. One leading to another scanned file opens that
    // file.
    if (const std::optional<QString> target = m_checkout ? symlinkTarget(path, *m_checkout) : std::nullopt) {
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
    const std::optional<CodeFile> entry = fileEntry(path);
    if (!entry)
        return;
    const std::optional<CodeDocument> document = loadDocument(*entry);
    if (!document)
        return;
    auto* opened = new OpenFile(*document, kind == TabKind::preview);
    wireEditor(opened);

    m_openTabs.add(opened);
    if (!document->unreadable) {
        loadEditor(opened, document->disk.value_or(QString()), false);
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

void CodeWorkspace::wireEditor(OpenFile* tab)
{
    const QPointer<OpenFile> guarded(tab);
    const QPointer<CodeWorkspace> workspace(this);
    tab->editor().onEdit = [guarded, workspace](const std::optional<TextChange>& change) {
        // A file that cannot be edited here takes no edits, whatever the
        // editor still holds.
        if (!guarded || !workspace || guarded->document().unreadable)
            return;
        CodeDocument document = guarded->document();
        document.isDirty = !guarded->matchesDisk();
        guarded->setDocument(document);
        workspace->m_openTabs.scheduleDraftWrite(guarded);
        workspace->m_openTabs.keep(guarded);
        workspace->m_languageTools.sync(guarded, change);
        workspace->runSyntaxCheck(guarded, workspace->m_timing.checkDelay);
    };
    tab->editor().onSelection = [guarded, workspace](const std::optional<LineSelection>& selection) {
        if (guarded && workspace)
            workspace->selectionChanged(guarded, selection);
    };
    tab->editor().onHunks = [guarded](int count, std::optional<int> current) {
        if (guarded)
            guarded->setHunks(count, current);
    };
    tab->editor().onConflicts = [guarded](int count) {
        if (guarded)
            guarded->setConflictCount(count);
    };
    tab->editor().onLoad = [guarded, workspace] {
        if (guarded && workspace)
            workspace->m_languageTools.sync(guarded, std::nullopt);
    };
}

void CodeWorkspace::loadEditor(OpenFile* tab, const QString& text, bool keepsScroll)
{
    tab->editor().load({.base = tab->document().base,
                        .text = text,
                        .keepsScroll = keepsScroll,
                        .language = SyntaxLanguage::forPath(tab->path())});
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
