/*
 * Connects open tabs to language servers, subject to the user's answer for the repository.
 * m_languageTools holds the answer in force and m_languageServers the servers for one root; a
 * refusal or a new root replaces the servers. installAssist opens a tab's document once its server
 * is there, and edits, saves and closing are then passed on to that server. Diagnostics come back
 * through receiveServerIssues and push the syntax check aside, which returns when the server
 * stops. Server calls finish later, so their callbacks check that the tab and the servers are
 * still current.
 */
#include "code/workspace/code_workspace.h"

#include "code/workspace/language_trust_key.h"
#include "lsp/language_trust_changes.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

// The catalog entry id of a path's server; none without one.
std::optional<QString> serverID(const QString& path)
{
    const auto match = LanguageServerSpec::matching(path);
    return match ? std::optional(match->spec->id) : std::nullopt;
}

} // namespace

void CodeWorkspace::setLanguageTrust(LanguageTrust trust)
{
    // The connection is made only the first time; a second one would handle each change twice.
    const bool listening = m_languageTrust.has_value();
    m_languageTrust = trust;
    if (listening)
        return;
    // An answer stored in another window for this repository applies here.
    connect(&LanguageTrustChanges::shared(), &LanguageTrustChanges::changed, this,
            [this](Defaults* defaults, const QString& repository) {
                // Changes made through another Defaults object do not concern this workspace.
                if (defaults == &m_defaults)
                    languageTrustChanged(repository);
            });
}

std::optional<QString> CodeWorkspace::languageTrustKey() const
{
    // m_accessing takes precedence over m_checkout while it is set. With neither there is no key,
    // and the stored answer reads as undecided.
    const std::optional<QString> folder = m_accessing ? m_accessing : m_checkout;
    return folder ? LanguageTrustKey::forRepository(*folder) : std::nullopt;
}

LanguageTrust::Answer CodeWorkspace::storedLanguageTools() const
{
    const std::optional<QString> key = languageTrustKey();
    return key && m_languageTrust ? m_languageTrust->answer(*key) : LanguageTrust::Answer::undecided;
}

void CodeWorkspace::setLanguageTools(LanguageTrust::Answer answer)
{
    if (answer == m_languageTools)
        return;
    m_languageTools = answer;
    Q_EMIT languageToolsChanged();
}

RepositoryTrust CodeWorkspace::languageToolsTrust() const
{
    // Undecided counts as not trusted, so no answer is the same as a refusal here.
    return m_languageTools == LanguageTrust::Answer::allowed ? RepositoryTrust::trusted : RepositoryTrust::notTrusted;
}

// Ends the old servers, reads the stored answer again and prepares servers for `root`. Tabs are
// not connected here; that is left to installAssist.
void CodeWorkspace::resetLanguageServers(const QString& root)
{
    if (m_languageServers)
        m_languageServers->stopAll();
    m_languageServers.reset();
    setLanguageTools(storedLanguageTools());
    // The answer is asked again right before a server process is made.
    auto servers = std::make_unique<LanguageServers>(root, [workspace = QPointer<CodeWorkspace>(this)] {
        return workspace ? workspace->languageToolsTrust() : RepositoryTrust::notTrusted;
    });
    if (languageServerLocate)
        servers->locate = languageServerLocate;
    servers->onDiagnostics = [this](const QString& path, const QList<SyntaxIssue>& issues) {
        receiveServerIssues(issues, path);
    };
    servers->onChange = [this] { languageServersChanged(); };
    m_languageServers = std::move(servers);
}

bool CodeWorkspace::wantsLanguageTools() const
{
    // The question is open only until it is answered, and only matters once some tab has a file
    // with a known server.
    if (m_languageTools != LanguageTrust::Answer::undecided)
        return false;
    return std::ranges::any_of(m_openTabs.tabs(),
                               [](const OpenFile* each) { return serverID(each->path()).has_value(); });
}

void CodeWorkspace::answerLanguageTools(bool allowed)
{
    const LanguageTrust::Answer answer = allowed ? LanguageTrust::Answer::allowed : LanguageTrust::Answer::refused;
    setLanguageTools(answer);
    // The answer must be stored before it is applied: a refusal runs resetLanguageServers, which
    // reads it back from the store. m_languageTools is set even earlier, so a change signal for
    // this same answer finds nothing to do in languageTrustChanged.
    if (const std::optional<QString> key = languageTrustKey(); key && m_languageTrust)
        m_languageTrust->set(answer, *key);
    applyLanguageTools(allowed);
}

void CodeWorkspace::applyLanguageTools(bool allowed)
{
    if (allowed) {
        for (OpenFile* each : QList<OpenFile*>(m_openTabs.tabs()))
            installAssist(each);
        return;
    }
    // The root is taken before the servers are released, since it is read from them.
    const std::optional<QString> root = m_languageServers ? std::optional(m_languageServers->root()) : m_checkout;
    if (m_languageServers)
        m_languageServers->stopAll();
    m_languageServers.reset();
    if (root)
        resetLanguageServers(*root);
    for (OpenFile* each : QList<OpenFile*>(m_openTabs.tabs())) {
        each->editor().assist.reset();
        // The flag is cleared before the check starts, because runSyntaxCheck does nothing for a
        // tab whose issues come from a ready server.
        each->setIssuesFromServer(false);
        refreshServerState(each);
        runSyntaxCheck(each, std::chrono::milliseconds(0));
    }
}

void CodeWorkspace::languageTrustChanged(const QString& key)
{
    if (languageTrustKey() != key || !m_languageServers)
        return;
    const LanguageTrust::Answer answer = storedLanguageTools();
    if (answer == m_languageTools)
        return;
    setLanguageTools(answer);
    applyLanguageTools(answer == LanguageTrust::Answer::allowed);
}

QUrl CodeWorkspace::documentURL(const OpenFile* tab) const
{
    // Needs m_languageServers to be set. Callers make sure of that by getting a ready server
    // first, which is null without it.
    return QUrl::fromLocalFile(m_languageServers->root() + u'/' + tab->path());
}

void CodeWorkspace::installAssist(OpenFile* tab)
{
    // The old assist goes first, so a tab that no longer qualifies is left without one.
    tab->editor().assist.reset();
    const std::optional<LanguageServerSpec::Match> match = LanguageServerSpec::matching(tab->path());
    if (tab->document().unreadable || !m_languageServers || !match ||
        m_languageTools != LanguageTrust::Answer::allowed)
        return;
    const QPointer<CodeWorkspace> workspace(this);
    const QPointer<OpenFile> guarded(tab);
    // The assist asks for its target at each use instead of holding a server, so a stopped server
    // or a withdrawn answer takes effect at once.
    tab->editor().assist = std::make_unique<LanguageAssist>(
        *match->spec,
        [workspace, guarded] {
            return workspace && guarded ? workspace->assistTarget(guarded) : std::nullopt;
        },
        [workspace](const LSPLocation& location) {
            if (workspace)
                workspace->openLocation(location);
        });
    m_languageServers->server(
        tab->path(), [this, guarded, servers = QPointer<LanguageServers>(m_languageServers.get())](
                         LanguageServer* server) {
            if (!guarded)
                return;
            // The servers may have been replaced or the tab closed while this one started. Opening
            // the document then would reach a server the workspace no longer uses, so only the
            // tab's state is refreshed.
            if (!server || !servers || servers != m_languageServers.get() || !m_openTabs.tabs().contains(guarded)) {
                refreshServerState(guarded);
                return;
            }
            const std::optional<QString> text = guarded->editor().text();
            if (!text)
                return;
            // Another tab of the same file, or an earlier call, may have opened the document
            // already.
            if (const QUrl url = documentURL(guarded); !server->hasDocument(url))
                server->open(url, LanguageServerSpec::matching(guarded->path())->languageID, *text);
            refreshServerState(guarded);
        });
}

std::optional<LanguageAssist::Target> CodeWorkspace::assistTarget(const OpenFile* tab) const
{
    if (m_languageTools != LanguageTrust::Answer::allowed)
        return std::nullopt;
    LanguageServer* server = readyServer(tab);
    const QUrl url = server ? documentURL(tab) : QUrl();
    if (!server || !server->hasDocument(url))
        return std::nullopt;
    return LanguageAssist::Target{server, url};
}

// Lets the server for this tab's kind of file start again, then reconnects the open tabs that
// share its catalog entry, not just this one.
void CodeWorkspace::refreshLanguageAssists(OpenFile* tab)
{
    if (m_languageServers)
        m_languageServers->allowRestart(tab->path());
    refreshServerState(tab);
    const std::optional<QString> id = serverID(tab->path());
    for (OpenFile* each : QList<OpenFile*>(m_openTabs.tabs())) {
        if (serverID(each->path()) == id)
            installAssist(each);
    }
}

void CodeWorkspace::openLocation(const LSPLocation& location)
{
    const auto [line, range] = location.place;
    const std::optional<QString> relative =
        m_languageServers ? m_languageServers->relativePath(location.url) : std::nullopt;
    // A place inside the checkout opens as a kept tab. Anything else, such as a header outside it,
    // goes to openLooseFileAt if the file exists.
    if (const std::optional<QString> mapped = relative ? tabPath(*relative) : std::nullopt) {
        open(*mapped, TabKind::kept);
        if (OpenFile* shown = m_openTabs.tab(*mapped))
            shown->editor().reveal(line, range);
        return;
    }
    const QString file = location.url.toLocalFile();
    if (QFileInfo::exists(file) && openLooseFileAt)
        openLooseFileAt(file, line, range);
}

// `done` is called at once with nothing when no ready server has the document, and later when the
// server answers. A failed request also gives nothing.
void CodeWorkspace::serverSymbols(const OpenFile* tab,
                                  std::function<void(std::optional<QList<SymbolOutline::Symbol>>)> done) const
{
    LanguageServer* server = readyServer(tab);
    const QUrl url = server ? documentURL(tab) : QUrl();
    if (!server || !server->hasDocument(url)) {
        done(std::nullopt);
        return;
    }
    server->documentSymbols(url, [done](LSPResult<QList<SymbolOutline::Symbol>> symbols) {
        done(symbols ? std::optional(std::move(*symbols)) : std::nullopt);
    });
}

void CodeWorkspace::refreshServerState(OpenFile* tab)
{
    const bool allowed = m_languageTools == LanguageTrust::Answer::allowed && m_languageServers;
    // `allowed` also says that the servers exist, so both uses below may dereference them.
    tab->setServerNote(allowed ? m_languageServers->note(tab->path()) : std::nullopt);
    const std::optional<QString> id = serverID(tab->path());
    tab->setFetchingServer(allowed && id && m_languageServers->fetching().contains(*id));
}

LanguageServer* CodeWorkspace::readyServer(const OpenFile* tab) const
{
    return m_languageServers ? m_languageServers->readyServer(tab->path()) : nullptr;
}

void CodeWorkspace::syncLanguageServer(OpenFile* tab)
{
    LanguageServer* server = readyServer(tab);
    const std::optional<QString> text = tab->editor().text();
    // A document is opened only once its server runs, never by an edit.
    if (server && text && server->hasDocument(documentURL(tab)))
        server->change(documentURL(tab), *text);
}

void CodeWorkspace::notifySaved(OpenFile* tab)
{
    if (LanguageServer* server = readyServer(tab))
        server->save(documentURL(tab));
}

void CodeWorkspace::closeInLanguageServer(OpenFile* tab)
{
    // The assist goes even if the document stays open on the server, since it belongs to this
    // tab's editor.
    tab->editor().assist.reset();
    LanguageServer* server = readyServer(tab);
    if (!server)
        return;
    // The document stays open for another tab of the same file.
    if (std::ranges::any_of(m_openTabs.tabs(),
                            [&](const OpenFile* each) { return each != tab && each->path() == tab->path(); }))
        return;
    server->close(documentURL(tab));
}

bool CodeWorkspace::hasServerIssues(const OpenFile* tab) const
{
    // The flag alone is not enough: once the server has stopped, its issues no longer hold back
    // the syntax check.
    return tab->issuesFromServer() && readyServer(tab);
}

// Finds the checkout's own spelling of a path from a server. The exact path is tried first, then
// open tabs and scanned files without regard to case: "src/Main.cpp" finds the open tab
// "src/main.cpp". Deleted files don't count in the last step.
std::optional<QString> CodeWorkspace::tabPath(const QString& path) const
{
    if (m_openTabs.tab(path) || m_checkoutScan.scannedFile(path))
        return path;
    const QString lower = path.toLower();
    for (const OpenFile* each : m_openTabs.tabs())
        if (each->path().toLower() == lower)
            return each->path();
    if (const std::optional<TreeScan>& scan = m_checkoutScan.scan())
        for (const CodeFile& file : scan->files)
            if (file.status != FileStatus::deleted && file.path.toLower() == lower)
                return file.path;
    return std::nullopt;
}

void CodeWorkspace::receiveServerIssues(const QList<SyntaxIssue>& issues, const QString& path)
{
    const std::optional<QString> mapped = tabPath(path);
    OpenFile* receiving = mapped ? m_openTabs.tab(*mapped) : nullptr;
    if (!receiving || !readyServer(receiving))
        return;
    // Raises the check generation, so a syntax check still running can't overwrite the server's
    // issues.
    cancelSyntaxCheck(receiving);
    receiving->setIssuesFromServer(true);
    receiving->setIssues(issues);
    receiving->setCheckNote(std::nullopt);
    receiving->editor().showIssues(issues);
    if (receiving->path() == m_openTabs.selectedPath())
        shareActiveFile();
}

void CodeWorkspace::languageServersChanged()
{
    for (OpenFile* each : QList<OpenFile*>(m_openTabs.tabs())) {
        refreshServerState(each);
        if (!each->issuesFromServer())
            continue;
        // Issues of a server that stopped give way to the syntax check.
        if (readyServer(each))
            continue;
        // Clearing the flag lets the check's result through and keeps the next change signal from
        // starting the check again.
        each->setIssuesFromServer(false);
        refreshServerState(each);
        runSyntaxCheck(each, std::chrono::milliseconds(0));
    }
}
