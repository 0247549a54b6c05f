#pragma once

#include "lsp/language_server.h"
#include "lsp/language_server_launch.h"
#include "lsp/language_server_spec.h"
#include "lsp/lsp_transport.h"
#include "text/repository_trust.h"
#include "text/syntax_issue.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The language servers that work on one root folder: a checkout of a code
// workspace, or the language root of a file in a window of its own. Starts the
// server for a table entry on first need and never twice at a time, says while a tool is
// being fetched, keeps a short note when a server could not be had or stopped by
// itself, stops restarting one that stopped three times, hands diagnostics on
// with paths relative to the root, and stops everything when asked or at quit.
//
// Owners ask for servers only while the repository's language-trust answer is
// allowed; the trust function is asked again right before a server process is
// made, so an answer that changed while a tool was being fetched still holds.
//
// Interface thread only. A path argument is a file's path relative to the root;
// only its extension chooses the server entry. Dropping the object without stopAll()
// ends its servers' processes at once.
class LanguageServers : public QObject {
public:
    using Launch = LanguageServerLaunch;
    using Failure = LanguageToolInstaller::Failure;
    // Finds or installs the program of a server entry; runs off the interface thread and
    // may call `onFetch` from there.
    using Locate =
        std::function<std::expected<Launch, Failure>(const LanguageServerSpec& spec, const QString& root,
                                                     const std::function<void()>& onFetch, RepositoryTrust trust)>;
    using MakeTransport = std::function<std::unique_ptr<LSPTransport>(const Launch& launch, const QString& root)>;

    static constexpr int stopsBeforeBlocking = 3;

    // `trust` gives the repository's current answer.
    LanguageServers(QString root, std::function<RepositoryTrust()> trust);
    ~LanguageServers() override;

    const QString& root() const { return m_root; }

    // Each diagnostics delivery: the document's path relative to the root and
    // its complete issues. Deliveries for documents outside the root are dropped.
    std::function<void(const QString& path, const LanguageServer::Issues& issues)> onDiagnostics;
    // What owners show (notes, fetching, servers) may have changed.
    std::function<void()> onChange;
    // Replaceable, for instance by a fake server. By default the launch from
    // the app's installer and a ProcessTransport working in the root.
    Locate locate;
    MakeTransport makeTransport;

    // Gives `done` the server for a path, starting it when needed, or nullptr
    // when the path has no server entry, the repository is not trusted, its program
    // could not be had, its server stopped three times, the start failed or was
    // cancelled. Answers known at
    // once are given before this returns; a start in flight is shared by every
    // caller of the same server entry.
    void server(const QString& path, std::function<void(LanguageServer*)> done);
    // The path's server only when it is running; never starts one.
    LanguageServer* readyServer(const QString& path) const;
    // Why the path's server is not serving, in the user's words.
    std::optional<QString> note(const QString& path) const;
    // The server-table ids whose tool a start in flight is fetching.
    const QSet<QString>& fetching() const { return m_fetching; }
    // Forgets the failures of the path's server entry; the next server() tries again.
    void allowRestart(const QString& path);
    // The document's path relative to the root; none outside it or for the
    // root itself.
    std::optional<QString> relativePath(const QUrl& document) const;
    // Stops every server and start and forgets every note and count.
    void stopAll();

private:
    struct Start;

    void start(const LanguageServerSpec& spec, const std::shared_ptr<Start>& start);
    void located(const LanguageServerSpec& spec, const std::shared_ptr<Start>& start,
                 std::expected<Launch, Failure> launch);
    // Ends a start: answers its callers and forgets it.
    void finish(const QString& id, const std::shared_ptr<Start>& start, LanguageServer* server);
    void serverStopped(const LanguageServerSpec& spec, const LanguageServer* server,
                       const std::optional<QString>& reason);
    void changed();
    static void stopAllAtQuit();

    QString m_root;
    std::function<RepositoryTrust()> m_trust;
    QHash<QString, std::shared_ptr<LanguageServer>> m_servers;
    QHash<QString, std::shared_ptr<Start>> m_starting;
    QHash<QString, QString> m_notes;
    QSet<QString> m_fetching;
    QSet<QString> m_unavailable;
    QHash<QString, int> m_stops;
};
