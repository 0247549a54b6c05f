#include "lsp/language_servers.h"

#include "lsp/process_transport.h"
#include "platform/background_work.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Every object of the process, for the stop at quit; freed ones read as null.
std::vector<QPointer<LanguageServers>>& live()
{
    static std::vector<QPointer<LanguageServers>> objects;
    return objects;
}

// A server goes once the event loop is back, never from inside one of its
// own callbacks.
std::shared_ptr<LanguageServer> makeServer(const LanguageServerSpec& spec, const QString& root,
                                           std::unique_ptr<LSPTransport> transport, JSON initializationOptions)
{
    return {new LanguageServer(spec.command, spec.settings, QUrl::fromLocalFile(root), std::move(transport),
                               std::move(initializationOptions)),
            [](LanguageServer* server) { server->deleteLater(); }};
}

} // namespace

// A start in flight and the callers waiting for it.
struct LanguageServers::Start {
    std::vector<std::function<void(LanguageServer*)>> waiters;
};

LanguageServers::LanguageServers(QString root, std::function<RepositoryTrust()> trust)
    : m_root(std::move(root)), m_trust(std::move(trust))
{
    locate = [](const LanguageServerSpec& spec, const QString& root, const std::function<void()>& onFetch,
                RepositoryTrust trust) {
        return Launch::locate(spec, root, LanguageToolInstaller::shared(), onFetch, trust);
    };
    makeTransport = [](const Launch& launch, const QString& root) -> std::unique_ptr<LSPTransport> {
        return std::make_unique<ProcessTransport>(launch.executable, launch.arguments, root, launch.environment);
    };

    std::erase_if(live(), [](const QPointer<LanguageServers>& object) { return object.isNull(); });
    live().emplace_back(this);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        static const bool observed = [application] {
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, &LanguageServers::stopAllAtQuit);
            return true;
        }();
        Q_UNUSED(observed);
    }
}

LanguageServers::~LanguageServers() = default;

void LanguageServers::server(const QString& path, std::function<void(LanguageServer*)> done)
{
    const std::optional<LanguageServerSpec::Match> match = LanguageServerSpec::matching(path);
    if (!match)
        return done(nullptr);
    const LanguageServerSpec& spec = *match->spec;
    if (const auto running = m_servers.value(spec.id); running && running->state().phase != LanguageServer::Phase::stopped)
        return done(running.get());
    if (const auto inFlight = m_starting.value(spec.id)) {
        inFlight->waiters.push_back(std::move(done));
        return;
    }
    if (m_stops.value(spec.id) >= stopsBeforeBlocking || m_unavailable.contains(spec.id))
        return done(nullptr);
    // Nothing is fetched, let alone run, for a repository that is not trusted.
    if (m_trust() != RepositoryTrust::trusted)
        return done(nullptr);

    const auto fresh = std::make_shared<Start>();
    fresh->waiters.push_back(std::move(done));
    m_starting.insert(spec.id, fresh);
    start(spec, fresh);
}

void LanguageServers::start(const LanguageServerSpec& spec, const std::shared_ptr<Start>& start)
{
    // Called from the locating thread; the object is touched only back on the
    // interface thread, and only while this start is still the current one.
    auto onFetch = [self = QPointer<QObject>(this), this, &spec, start] {
        reportToOwner(self, [this, &spec, start] {
            if (m_starting.value(spec.id) != start)
                return;
            m_fetching.insert(spec.id);
            changed();
        });
    };
    runInBackground(
        this,
        [locate = locate, &spec, root = m_root, onFetch, trust = m_trust()] {
            return locate(spec, root, onFetch, trust);
        },
        [this, &spec, start](std::expected<Launch, Failure> launch) { located(spec, start, std::move(launch)); });
}

void LanguageServers::located(const LanguageServerSpec& spec, const std::shared_ptr<Start>& start,
                              std::expected<Launch, Failure> launch)
{
    // Cancelled by stopAll while the program was being found: nothing runs.
    if (m_starting.value(spec.id) != start)
        return;
    m_fetching.remove(spec.id);
    if (!launch) {
        m_unavailable.insert(spec.id);
        m_notes.insert(spec.id, spec.name + u" is checked for syntax only: its language server couldn't be had — "_s +
                                    launch.error().message());
        changed();
        return finish(spec.id, start, nullptr);
    }
    // Asked again right before the process is made: the answer may have
    // turned while a tool was fetched, and a launch can be the repository's
    // own code.
    if (m_trust() != RepositoryTrust::trusted) {
        changed();
        return finish(spec.id, start, nullptr);
    }

    const std::shared_ptr<LanguageServer> server =
        makeServer(spec, m_root, makeTransport(*launch, m_root), launch->initializationOptions);
    const QPointer<LanguageServers> self(this);
    const QPointer<LanguageServer> made(server.get());
    server->onDiagnostics = [self](const QUrl& url, const LanguageServer::Issues& issues) {
        if (!self || !self->onDiagnostics)
            return;
        if (const std::optional<QString> path = self->relativePath(url))
            self->onDiagnostics(*path, issues);
    };
    server->onStop = [self, &spec, made](const std::optional<QString>& reason) {
        if (self && made)
            self->serverStopped(spec, made, reason);
    };
    m_servers.insert(spec.id, server);
    m_notes.remove(spec.id);
    server->start();
    server->ready([self, &spec, start, made](LSPResult<void>) {
        // A stopAll in the meantime has answered the callers already.
        if (!self || self->m_starting.value(spec.id) != start)
            return;
        self->changed();
        const bool running = made && made->state().phase == LanguageServer::Phase::running;
        self->finish(spec.id, start, running ? made.data() : nullptr);
    });
}

void LanguageServers::finish(const QString& id, const std::shared_ptr<Start>& start, LanguageServer* server)
{
    if (m_starting.value(id) == start)
        m_starting.remove(id);
    for (const auto& waiter : std::exchange(start->waiters, {}))
        waiter(server);
}

void LanguageServers::serverStopped(const LanguageServerSpec& spec, const LanguageServer* server,
                                    const std::optional<QString>& reason)
{
    const auto current = m_servers.value(spec.id);
    if (!current || current.get() != server)
        return;
    m_servers.remove(spec.id);
    // The owner's own stops carry no reason and are neither counted nor noted.
    if (reason) {
        m_stops[spec.id] += 1;
        m_notes.insert(spec.id, spec.name + u"'s language server stopped — "_s + *reason);
    }
    changed();
}

LanguageServer* LanguageServers::readyServer(const QString& path) const
{
    const std::optional<LanguageServerSpec::Match> match = LanguageServerSpec::matching(path);
    if (!match)
        return nullptr;
    const auto server = m_servers.value(match->spec->id);
    return server && server->state().phase == LanguageServer::Phase::running ? server.get() : nullptr;
}

std::optional<QString> LanguageServers::note(const QString& path) const
{
    const std::optional<LanguageServerSpec::Match> match = LanguageServerSpec::matching(path);
    if (!match)
        return std::nullopt;
    if (const auto found = m_notes.constFind(match->spec->id); found != m_notes.cend())
        return *found;
    return std::nullopt;
}

void LanguageServers::allowRestart(const QString& path)
{
    const std::optional<LanguageServerSpec::Match> match = LanguageServerSpec::matching(path);
    if (!match)
        return;
    m_unavailable.remove(match->spec->id);
    m_stops.remove(match->spec->id);
    m_notes.remove(match->spec->id);
}

std::optional<QString> LanguageServers::relativePath(const QUrl& document) const
{
    if (!document.isLocalFile())
        return std::nullopt;
    const QString standardized = QDir::cleanPath(document.toLocalFile());
    const QStringList documentForms{standardized, QFileInfo(standardized).canonicalFilePath()};
    const QStringList rootForms{QDir::cleanPath(m_root), QFileInfo(m_root).canonicalFilePath()};
    // Paths compare exactly: the file system tells letter cases apart.
    for (const QString& path : documentForms) {
        for (const QString& root : rootForms) {
            if (!path.isEmpty() && !root.isEmpty() && path.startsWith(root + u'/'))
                return path.sliced(root.size() + 1);
        }
    }
    return std::nullopt;
}

void LanguageServers::stopAll()
{
    const auto starts = std::exchange(m_starting, {});
    const auto servers = std::exchange(m_servers, {});
    for (const std::shared_ptr<LanguageServer>& server : servers) {
        const LanguageServer::Phase phase = server->state().phase;
        if (phase == LanguageServer::Phase::stopped)
            continue;
        // Stopped first, without a reason, so that the ending below is not
        // taken for a failure of the server's own.
        server->stop(std::nullopt);
        switch (phase) {
        case LanguageServer::Phase::starting:
            server->connection()->close();
            break;
        case LanguageServer::Phase::running:
            LanguageServer::shutdown(server->connection());
            break;
        case LanguageServer::Phase::stopped:
            break;
        }
    }
    m_notes.clear();
    m_stops.clear();
    m_fetching.clear();
    m_unavailable.clear();
    for (const std::shared_ptr<Start>& start : starts) {
        for (const auto& waiter : std::exchange(start->waiters, {}))
            waiter(nullptr);
    }
}

void LanguageServers::changed()
{
    if (onChange)
        onChange();
}

void LanguageServers::stopAllAtQuit()
{
    // Nothing is awaited at quit: each server is told to exit, its input
    // closed and its process asked to end.
    for (const QPointer<LanguageServers>& object : live()) {
        if (!object)
            continue;
        // A copy: each end takes its server out of the table.
        const auto servers = object->m_servers;
        for (const std::shared_ptr<LanguageServer>& server : servers) {
            const std::shared_ptr<LSPConnection>& connection = server->connection();
            if (!connection->hasEnded())
                connection->notify(u"exit"_s, JSON());
            connection->close();
        }
    }
}
