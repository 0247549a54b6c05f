#include "loose/loose_file.h"

#include "lsp/language_server.h"
#include "lsp/lsp_location.h"
#include "platform/background_work.h"

#include <QFileInfo>

// A file's problems, from exactly one source at a time: the outside check, or
// the language server once it sends diagnostics for the file, while the user
// allows language tools for its folder or repository.

namespace {

std::optional<LanguageServerSpec::Match> looseServerMatch(const QString& path)
{
    return LanguageServerSpec::matching(path);
}

} // namespace

RepositoryTrust LooseFile::repositoryTrust() const
{
    return m_languageTools == LanguageTrust::Answer::allowed ? RepositoryTrust::trusted : RepositoryTrust::notTrusted;
}

void LooseFile::scheduleCheck(std::chrono::milliseconds delay)
{
    m_checkWait.stop();
    disconnect(&m_checkWait, &QTimer::timeout, this, nullptr);
    if (m_unreadable || serverHandlesIssues())
        return;
    const quint64 generation = ++m_checkGeneration;
    connect(&m_checkWait, &QTimer::timeout, this, [this, generation] { runCheck(generation); });
    m_checkWait.start(delay);
}

void LooseFile::runCheck(quint64 generation)
{
    const std::optional<QString> text = editorText();
    if (!text)
        return;
    const QFileInfo file(path());
    runInBackground(
        this,
        [check = m_options.syntaxCheck, text = *text, name = file.fileName(), folder = file.path(),
         trust = repositoryTrust()] { return check(text, name, folder, trust); },
        [this, generation](const SyntaxCheckResult& result) {
            // A newer check, the server taking over or the window closing
            // makes this answer stale.
            if (generation != m_checkGeneration || serverHandlesIssues())
                return;
            applyCheck(result);
        });
}

void LooseFile::applyCheck(const SyntaxCheckResult& result)
{
    switch (result.kind()) {
    case SyntaxCheckResult::Kind::issues:
        m_checkNote.reset();
        showIssues(result.issueList(), 0);
        break;
    case SyntaxCheckResult::Kind::unavailable:
        m_checkNote = result.reason();
        showIssues({}, 0);
        break;
    case SyntaxCheckResult::Kind::unchecked:
        m_checkNote.reset();
        showIssues({}, 0);
        break;
    }
    notify();
}

void LooseFile::showIssues(QList<SyntaxIssue> issues, qsizetype more)
{
    m_issues = std::move(issues);
    m_moreIssues = more;
    m_editor.showIssues(m_issues);
    notify();
}

void LooseFile::showNextIssue()
{
    if (m_issues.isEmpty())
        return;
    const SyntaxIssue& issue = m_issues[m_nextIssue % m_issues.size()];
    ++m_nextIssue;
    const qsizetype column = issue.column && *issue.column > 1 ? *issue.column - 1 : 0;
    reveal(issue.line, TextRange{column, 1});
}

void LooseFile::reveal(int line, TextRange range)
{
    m_editor.reveal(line, range);
}

bool LooseFile::offersLanguageTools() const
{
    return m_languageTools == LanguageTrust::Answer::undecided && !m_unreadable &&
           looseServerMatch(m_languageRoot.path).has_value();
}

void LooseFile::answerLanguageTools(LanguageTrust::Answer answer)
{
    if (m_languageTools != answer) {
        m_languageTools = answer;
        notify();
    }
    if (m_options.trust) {
        // An answer the keychain cannot sign is not kept: storing it has already
        // put the folder back to undecided, and the window says why.
        const std::expected<void, KeychainError> kept = m_options.trust->set(answer, m_languageRoot.repository);
        setAnswerProblem(kept ? std::nullopt
                              : std::optional(QStringLiteral("Language tools stay off, as the answer could not be "
                                                             "kept: ") +
                                              kept.error().message()));
        if (!kept)
            return;
    }
    applyLanguageTools();
}

void LooseFile::trustChanged(const QString& repository)
{
    if (repository != m_languageRoot.repository || !m_options.trust)
        return;
    const LanguageTrust::Answer answer = m_options.trust->answer(repository);
    // An answer given while the keychain has not answered stands until it has.
    if (answer == m_languageTools || answer == LanguageTrust::Answer::waiting)
        return;
    m_languageTools = answer;
    notify();
    applyLanguageTools();
}

void LooseFile::applyLanguageTools()
{
    if (m_languageTools == LanguageTrust::Answer::allowed) {
        if (m_wantsLanguage)
            startLanguage();
        return;
    }
    m_editor.assist.reset();
    if (m_languageServers)
        m_languageServers->stopAll();
    m_languageServers.reset();
    if (m_issueSource == SyntaxIssue::Source::languageServer)
        dropServerIssues();
    refreshServerNote();
}

void LooseFile::makeServers()
{
    const QPointer<LooseFile> self(this);
    m_languageServers = m_options.makeLanguageServers(m_languageRoot.folder, [self] {
        return self ? self->repositoryTrust() : RepositoryTrust::notTrusted;
    });
    m_languageServers->onDiagnostics = [self](const QString& path, const LanguageServer::Issues& issues) {
        if (self)
            self->serverIssuesArrived(path, issues);
    };
    m_languageServers->onChange = [self] {
        if (self)
            self->serversChanged();
    };
}

void LooseFile::startLanguage()
{
    if (m_unreadable)
        return;
    const std::optional<LanguageServerSpec::Match> match = looseServerMatch(m_languageRoot.path);
    if (!match)
        return;
    if (!m_languageServers)
        makeServers();
    const QPointer<LooseFile> self(this);
    m_editor.assist = std::make_unique<LanguageAssist>(
        *match->spec,
        [self]() -> std::optional<LanguageAssist::Target> {
            if (!self)
                return std::nullopt;
            const std::optional<ServerDocument> served = self->serverAndDocument();
            if (!served)
                return std::nullopt;
            return LanguageAssist::Target{served->server, served->url};
        },
        [self](const LSPLocation& location) {
            if (self)
                self->openLocation(location);
        });
    const QPointer<LanguageServers> servers(m_languageServers.get());
    m_languageServers->server(
        m_languageRoot.path, [self, servers, languageID = match->languageID](LanguageServer* server) {
            if (!self)
                return;
            if (server && servers && servers == self->m_languageServers.get()) {
                const std::optional<QString> text = self->editorText();
                if (!text)
                    return;
                const QUrl url = QUrl::fromLocalFile(servers->root() + u'/' + self->m_languageRoot.path);
                if (!server->hasDocument(url))
                    server->open(url, languageID, *text);
            }
            self->refreshServerNote();
        });
    refreshServerNote();
}

void LooseFile::retryLanguage()
{
    if (m_languageServers)
        m_languageServers->allowRestart(m_languageRoot.path);
    refreshServerNote();
    if (m_wantsLanguage && m_languageTools == LanguageTrust::Answer::allowed)
        startLanguage();
}

std::optional<LooseFile::ServerDocument> LooseFile::serverAndDocument() const
{
    if (m_languageTools != LanguageTrust::Answer::allowed || !m_languageServers)
        return std::nullopt;
    LanguageServer* server = m_languageServers->readyServer(m_languageRoot.path);
    if (!server)
        return std::nullopt;
    const QUrl url = QUrl::fromLocalFile(m_languageServers->root() + u'/' + m_languageRoot.path);
    if (!server->hasDocument(url))
        return std::nullopt;
    return ServerDocument{server, url};
}

bool LooseFile::serverHandlesIssues() const
{
    return m_issueSource == SyntaxIssue::Source::languageServer && m_languageServers &&
           m_languageServers->readyServer(m_languageRoot.path);
}

void LooseFile::sendChange()
{
    const std::optional<ServerDocument> served = serverAndDocument();
    const std::optional<QString> text = editorText();
    if (served && text)
        served->server->change(served->url, *text);
}

void LooseFile::refreshServerNote()
{
    std::optional<QString> note;
    bool fetching = false;
    if (m_languageTools == LanguageTrust::Answer::allowed && m_languageServers) {
        note = m_languageServers->note(m_languageRoot.path);
        const auto match = looseServerMatch(m_languageRoot.path);
        fetching = match && m_languageServers->fetching().contains(match->spec->id);
    }
    if (note == m_serverNote && fetching == m_isFetchingServer)
        return;
    m_serverNote = note;
    m_isFetchingServer = fetching;
    notify();
}

void LooseFile::serverIssuesArrived(const QString& path, const LanguageServer::Issues& issues)
{
    if (path != m_languageRoot.path)
        return;
    if (!m_languageServers || !m_languageServers->readyServer(m_languageRoot.path))
        return;
    m_checkWait.stop();
    ++m_checkGeneration;
    m_issueSource = SyntaxIssue::Source::languageServer;
    m_checkNote.reset();
    showIssues(issues.kept, issues.more);
}

void LooseFile::serversChanged()
{
    refreshServerNote();
    if (m_issueSource == SyntaxIssue::Source::languageServer &&
        (!m_languageServers || !m_languageServers->readyServer(m_languageRoot.path))) {
        dropServerIssues();
        refreshServerNote();
        notify();
    }
}

void LooseFile::dropServerIssues()
{
    m_issueSource = SyntaxIssue::Source::syntaxCheck;
    // The syntax check speaks for the file now; until it answers, nothing of
    // the gone server's is held.
    showIssues({}, 0);
    scheduleCheck(std::chrono::milliseconds(0));
}

void LooseFile::stopLanguage()
{
    m_wantsLanguage = false;
    m_editor.assist.reset();
    if (m_languageServers)
        m_languageServers->stopAll();
    m_languageServers.reset();
}

void LooseFile::openLocation(const LSPLocation& location)
{
    const auto [line, place] = location.place;
    if (m_languageServers) {
        if (const std::optional<QString> relative = m_languageServers->relativePath(location.url);
            relative && *relative == m_languageRoot.path) {
            reveal(line, place);
            return;
        }
    }
    const QString file = location.url.toLocalFile();
    if (!file.isEmpty() && QFileInfo::exists(file) && openElsewhere)
        openElsewhere(file, line, place);
}
