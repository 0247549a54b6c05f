/*
 * Connects open tabs to language servers, but only while the repository's answer is "allowed". A
 * reset makes a fresh set of servers for a checkout; installing an assist asks that set for a
 * server, and once it is there the matching tabs are opened in it. Edits, saves and closes then go
 * to the ready server, while its issues come back to the tab they belong to. The current answer in
 * m_answer gates all this and is kept apart from the stored one, which may still be waiting for
 * the keychain. Servers may answer late, so callbacks check that their tab and server set still
 * exist.
 */
#include "code/workspace/language_tools.h"

#include "code/workspace/checkout_scan.h"
#include "code/workspace/language_trust_key.h"
#include "code/workspace/open_file.h"
#include "lsp/language_trust_changes.h"
#include "platform/defaults.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

// The catalog entry id of a path's server; none without one.
std::optional<QString> serverID(const QString& path)
{
    const auto match = LanguageServerSpec::matching(path);
    return match ? std::optional(match->spec->id) : std::nullopt;
}

} // namespace

LanguageTools::LanguageTools(Defaults& defaults, const CheckoutScan& scan, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_scan(scan)
{}

LanguageTools::~LanguageTools() = default;

void LanguageTools::setTrust(LanguageTrust trust)
{
    // Kept before the callbacks below are set up, since both end in storedAnswer, which reads it.
    m_trust = trust;
    // The stored answer counts once the keychain has answered for its key.
    m_trust->whenAnswered(this, [this] {
        if (const std::optional<QString> key = trustKey())
            trustChanged(*key);
    });
    // An answer stored in another window for this repository applies here.
    connect(&LanguageTrustChanges::shared(), &LanguageTrustChanges::changed, this,
            [this](Defaults* defaults, const QString& repository) {
                // The signal is shared by the whole app, so a change made under other settings is
                // dropped here; trustChanged then drops other repositories.
                if (defaults == &m_defaults)
                    trustChanged(repository);
            });
}

std::optional<QString> LanguageTools::trustKey() const
{
    const std::optional<QString> folder = repositoryFolder ? repositoryFolder() : std::nullopt;
    return folder ? LanguageTrustKey::forRepository(*folder) : std::nullopt;
}

LanguageTrust::Answer LanguageTools::storedAnswer() const
{
    const std::optional<QString> key = trustKey();
    // Without a repository or a trust store the answer is undecided, which keeps servers from
    // running.
    return key && m_trust ? m_trust->answer(*key) : LanguageTrust::Answer::undecided;
}

void LanguageTools::setCurrent(LanguageTrust::Answer answer)
{
    if (answer == m_answer)
        return;
    m_answer = answer;
    Q_EMIT answerChanged();
}

RepositoryTrust LanguageTools::trust() const
{
    // Undecided and waiting count as not trusted, just like a refusal.
    return m_answer == LanguageTrust::Answer::allowed ? RepositoryTrust::trusted : RepositoryTrust::notTrusted;
}

void LanguageTools::stopServers()
{
    if (m_servers)
        m_servers->stopAll();
    // From here until a new set is made, readyServer gives null, so edits, saves and closes of
    // tabs pass without effect.
    m_servers.reset();
}

void LanguageTools::reset(const QString& root)
{
    // This destroys the old set before root is used again, so root must not refer to a string
    // inside it; apply passes a copy for that reason.
    stopServers();
    // Read again for each checkout, since another repository may have another answer.
    setCurrent(storedAnswer());
    // The answer is asked again right before a server process is made.
    auto servers = std::make_unique<LanguageServers>(
        root, [tools = QPointer<LanguageTools>(this)] { return tools ? tools->trust() : RepositoryTrust::notTrusted; });
    if (locate)
        servers->locate = locate;
    servers->onDiagnostics = [this](const QString& path, const LanguageServer::Issues& issues) {
        receiveServerIssues(issues, path);
    };
    servers->onChange = [this] { serversChanged(); };
    m_servers = std::move(servers);
}

bool LanguageTools::isWanted() const
{
    // The question is wanted only while nothing is decided and some open tab has a server in the
    // catalog. Waiting does not count, as a stored answer may still arrive.
    if (m_answer != LanguageTrust::Answer::undecided)
        return false;
    return std::ranges::any_of(tabs(), [](const OpenFile* each) { return serverID(each->path()).has_value(); });
}

void LanguageTools::setAnswer(LanguageTrust::Answer answer)
{
    // Set before it is stored: if storing it signals back, trustChanged finds the same answer and
    // stops, so the work in apply is not done twice.
    setCurrent(answer);
    // Stored before apply, because the reset there reads the stored answer back and would
    // otherwise return to the old one.
    if (const std::optional<QString> key = trustKey(); key && m_trust)
        m_trust->set(answer, *key);
    apply(answer);
}

void LanguageTools::apply(LanguageTrust::Answer answer)
{
    if (answer == LanguageTrust::Answer::allowed) {
        for (OpenFile* each : tabs())
            installAssist(each);
        return;
    }
    // The servers are made again, none running, for the same checkout.
    if (m_servers)
        reset(QString(m_servers->root()));
    // Tabs stay open and lose only what came from a server: the assist, the issues and the server
    // note.
    for (OpenFile* each : tabs()) {
        each->editor().assist.reset();
        dropServerIssues(each);
    }
}

void LanguageTools::trustChanged(const QString& key)
{
    // Without servers there is nothing to switch, and the next reset reads the stored answer
    // itself.
    if (trustKey() != key || !m_servers)
        return;
    const LanguageTrust::Answer answer = storedAnswer();
    // An answer given while the keychain has not answered stands until it has.
    if (answer == m_answer || answer == LanguageTrust::Answer::waiting)
        return;
    setCurrent(answer);
    apply(answer);
}

QUrl LanguageTools::documentURL(const OpenFile* tab) const
{
    // Needs m_servers, so callers first make sure of a ready server or of the set itself. With the
    // root /w/app and the tab src/a.cpp, the URL names /w/app/src/a.cpp.
    return QUrl::fromLocalFile(m_servers->root() + u'/' + tab->path());
}

void LanguageTools::installAssist(OpenFile* tab)
{
    // Dropped before the checks, so a tab that no longer qualifies is left without an assist
    // instead of keeping its old one.
    tab->editor().assist.reset();
    const std::optional<LanguageServerSpec::Match> match = LanguageServerSpec::matching(tab->path());
    if (tab->document().unreadable || !m_servers || !match || m_answer != LanguageTrust::Answer::allowed)
        return;
    // Guarded pointers, because the assist's callbacks and the server's answer can arrive after
    // the tab or this object is gone.
    const QPointer<LanguageTools> tools(this);
    const QPointer<OpenFile> guarded(tab);
    tab->editor().assist = std::make_unique<LanguageAssist>(
        *match->spec, [tools, guarded] { return tools && guarded ? tools->assistTarget(guarded) : std::nullopt; },
        [tools](const LSPLocation& location) {
            if (tools)
                tools->openLocation(location);
        });
    m_servers->server(tab->path(),
                      [this, guarded, servers = QPointer<LanguageServers>(m_servers.get())](LanguageServer* server) {
                          if (!guarded)
                              return;
                          // The answer may come after a reset or after the tab was closed. A
                          // server from a replaced set must not be given documents, so then only
                          // the tab's state is refreshed.
                          if (!server || !servers || servers != m_servers.get() || !tabs().contains(guarded)) {
                              refreshServerState(guarded);
                              return;
                          }
                          openTabsIn(*server, guarded->path());
                      });
}

void LanguageTools::openTabsIn(LanguageServer& server, const QString& path)
{
    // A server that starts again after it stopped holds none of the tabs the
    // one before it had, whichever tab it was started for.
    const std::optional<QString> id = serverID(path);
    for (OpenFile* each : tabs()) {
        if (serverID(each->path()) != id || each->document().unreadable)
            continue;
        // An editor without text opens nothing. The hasDocument check keeps a document from being
        // opened twice, be it by two tabs of one file or by a second call for the same server.
        const std::optional<QString> text = each->editor().text();
        if (const QUrl url = documentURL(each); text && !server.hasDocument(url))
            server.open(url, LanguageServerSpec::matching(each->path())->languageID, *text);
        refreshServerState(each);
    }
}

std::optional<LanguageAssist::Target> LanguageTools::assistTarget(const OpenFile* tab) const
{
    // Asked each time the assist needs its target, so a withdrawn answer or a stopped server
    // counts at once.
    if (m_answer != LanguageTrust::Answer::allowed)
        return std::nullopt;
    LanguageServer* server = readyServer(tab);
    const QUrl url = server ? documentURL(tab) : QUrl();
    if (!server || !server->hasDocument(url))
        return std::nullopt;
    return LanguageAssist::Target{server, url};
}

void LanguageTools::refreshAssists(OpenFile* tab)
{
    // Restarting is allowed first, because installAssist then asks for the server again.
    if (m_servers)
        m_servers->allowRestart(tab->path());
    refreshServerState(tab);
    // All tabs with the same server ID share the server, so each of them gets a new assist, not
    // just the one given.
    const std::optional<QString> id = serverID(tab->path());
    for (OpenFile* each : tabs()) {
        if (serverID(each->path()) == id)
            installAssist(each);
    }
}

void LanguageTools::openLocation(const LSPLocation& location)
{
    const auto [line, range] = location.place;
    // The result is none both for a file outside the checkout and for one inside it that neither
    // the tabs nor the scan know; either then opens as a loose file, if it exists.
    const std::optional<QString> relative = m_servers ? m_servers->relativePath(location.url) : std::nullopt;
    if (const std::optional<QString> mapped = relative ? tabPath(*relative) : std::nullopt) {
        openKept(*mapped);
        // Looked up after opening, since the tab may be new and may also have failed to open.
        if (OpenFile* shown = tab(*mapped))
            shown->editor().reveal(line, range);
        return;
    }
    const QString file = location.url.toLocalFile();
    if (QFileInfo::exists(file) && openLooseFileAt)
        openLooseFileAt(file, line, range);
}

void LanguageTools::serverSymbols(const OpenFile* tab,
                                  std::function<void(std::optional<SymbolOutline::Listed>)> done) const
{
    LanguageServer* server = readyServer(tab);
    const QUrl url = server ? documentURL(tab) : QUrl();
    // With no ready server that holds the document, done is called with none before this method
    // returns, so callers must be ready for an immediate answer.
    if (!server || !server->hasDocument(url)) {
        done(std::nullopt);
        return;
    }
    server->documentSymbols(url, [done](LSPResult<SymbolOutline::Listed> symbols) {
        done(symbols ? std::optional(std::move(*symbols)) : std::nullopt);
    });
}

void LanguageTools::refreshServerState(OpenFile* tab)
{
    // When servers are not allowed, both the note and the fetching mark are cleared, so nothing
    // from an earlier state stays on the tab.
    const bool allowed = m_answer == LanguageTrust::Answer::allowed && m_servers;
    tab->setServerNote(allowed ? m_servers->note(tab->path()) : std::nullopt);
    const std::optional<QString> id = serverID(tab->path());
    tab->setFetchingServer(allowed && id && m_servers->fetching().contains(*id));
}

LanguageServer* LanguageTools::readyServer(const OpenFile* tab) const
{
    return m_servers ? m_servers->readyServer(tab->path()) : nullptr;
}

void LanguageTools::sync(OpenFile* tab, const std::optional<TextChange>& change)
{
    LanguageServer* server = readyServer(tab);
    const std::optional<QString> text = tab->editor().text();
    // A document is opened only once its server runs, never by an edit.
    if (server && text && server->hasDocument(documentURL(tab)))
        server->change(documentURL(tab), *text, change);
}

void LanguageTools::notifySaved(OpenFile* tab)
{
    if (LanguageServer* server = readyServer(tab))
        server->save(documentURL(tab));
}

void LanguageTools::close(OpenFile* tab)
{
    // The assist goes even when no server is ready or another tab keeps the document open.
    tab->editor().assist.reset();
    LanguageServer* server = readyServer(tab);
    if (!server)
        return;
    // The document stays open for another tab of the same file.
    if (std::ranges::any_of(tabs(), [&](const OpenFile* each) { return each != tab && each->path() == tab->path(); }))
        return;
    server->close(documentURL(tab));
}

bool LanguageTools::hasServerIssues(const OpenFile* tab) const
{
    // The source alone is not enough: it can still name the server for a moment after that server
    // stopped.
    return tab->issueSource() == SyntaxIssue::Source::languageServer && readyServer(tab);
}

OpenFile* LanguageTools::tab(const QString& path) const
{
    // Held in a local list, so that the search and the end it is compared with belong to the same
    // one.
    const QList<OpenFile*> open = tabs();
    const auto found = std::ranges::find_if(open, [&](const OpenFile* each) { return each->path() == path; });
    return found == open.cend() ? nullptr : *found;
}

std::optional<QString> LanguageTools::tabPath(const QString& path) const
{
    if (tab(path) || m_scan.scannedFile(path))
        return path;
    const QString lower = path.toLower();
    for (const OpenFile* each : tabs())
        if (each->path().toLower() == lower)
            return each->path();
    // Open tabs were tried first; deleted entries are passed over, as they have no file to show.
    if (const std::optional<TreeScan>& scan = m_scan.scan())
        for (const CodeFile& file : scan->files)
            if (file.status != FileStatus::deleted && file.path.toLower() == lower)
                return file.path;
    return std::nullopt;
}

void LanguageTools::receiveServerIssues(const LanguageServer::Issues& issues, const QString& path)
{
    const std::optional<QString> mapped = tabPath(path);
    OpenFile* receiving = mapped ? tab(*mapped) : nullptr;
    // Issues that arrive for a file without a tab, or after its server stopped, are dropped, so
    // they cannot replace those of the syntax check.
    if (!receiving || !readyServer(receiving))
        return;
    receiving->setIssueSource(SyntaxIssue::Source::languageServer);
    receiving->setIssues(issues.kept, issues.more);
    receiving->setCheckNote(std::nullopt);
    receiving->editor().showIssues(issues.kept);
    Q_EMIT serverIssuesShown(receiving);
}

void LanguageTools::dropServerIssues(OpenFile* tab)
{
    // The syntax check that follows speaks for the file; until it answers,
    // nothing of the gone server's is held.
    tab->setIssues({}, 0);
    // The tab and its editor hold the issues separately, so both are cleared.
    tab->editor().showIssues({});
    tab->setIssueSource(SyntaxIssue::Source::syntaxCheck);
    refreshServerState(tab);
    Q_EMIT serverIssuesDropped(tab);
}

void LanguageTools::serversChanged()
{
    // Each tab's note and fetching mark are refreshed whatever the source of its issues, since a
    // server may have changed without having reported any.
    for (OpenFile* each : tabs()) {
        refreshServerState(each);
        // Issues of a server that stopped give way to the syntax check.
        if (each->issueSource() == SyntaxIssue::Source::languageServer && !readyServer(each))
            dropServerIssues(each);
    }
}

#include "moc_language_tools.cpp"
