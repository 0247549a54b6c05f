#pragma once

#include "lsp/completion_item.h"
#include "lsp/json.h"
#include "lsp/lsp_connection.h"
#include "lsp/lsp_location.h"
#include "lsp/lsp_position.h"
#include "lsp/lsp_request.h"
#include "lsp/signature_help.h"
#include "lsp/symbol_outline.h"
#include "lsp/text_change.h"
#include "platform/background_work.h"
#include "text/syntax_issue.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

// The client of one running language server for one root folder: the start
// handshake, what the server said it can do, the documents open in it, the
// editor's questions, diagnostics and the server's own messages.
//
// Interface thread only. Made `starting`; `start()` is called once, right
// after creation; the server is `running` once it has answered "initialize"
// and `stopped` for good after that (a stopped server is never restarted: the
// owner makes a new one). Every asynchronous operation takes a callback that
// is called exactly once (before the call returns when the answer is known at
// once: a stopped server, a capability the server lacks), and returns a handle
// that cancels it. Answers are decoded on the thread pool.
//
// Typical use by the servers of a folder:
//   auto server = std::make_unique<LanguageServer>(u"clangd"_s, settings, root, std::move(transport), options);
//   server->onDiagnostics = [](const QUrl& url, const LanguageServer::Issues& issues) { ... };
//   server->onStop = [](const std::optional<QString>& reason) { ... };
//   server->start();
//   ...
//   LanguageServer::shutdown(server->connection());  // when the folder's servers stop
//   server->stop(std::nullopt);
class LanguageServer : public QObject {
public:
    enum class Phase { stopped, starting, running };

    struct State {
        Phase phase = Phase::starting;
        // Why it stopped; none only when the client ended it. A server that
        // exits cleanly unasked has stopped unexpectedly too.
        std::optional<QString> reason;

        friend bool operator==(const State&, const State&) = default;
    };

    // One document open in the server.
    struct Document {
        QUrl url;
        QString languageID;
        // 1 at opening, one more for every change sent: no gaps.
        qint64 version = 1;
        // The text as the server knows it now, with its protocol lines, kept
        // current by each change's range: neither copied nor scanned whole
        // at a keystroke.
        LSPLineTable lines;

        const QString& text() const { return lines.text; }
        // A newer text for a server that takes whole texts, held back until
        // typing pauses or something else is sent.
        std::optional<QString> heldBack;
    };

    template <typename T> using Callback = std::function<void(LSPResult<T>)>;

    // `command` names the server in its stop reasons ("tsc didn't answer when
    // started (it timed out)."); `settings` are answered to its configuration
    // requests and pushed after the handshake unless null;
    // `initializationOptions` go into "initialize", null included.
    LanguageServer(QString command, JSON settings, QUrl root, std::unique_ptr<LSPTransport> transport,
                   JSON initializationOptions);
    // Callers still waiting for the start fail with `ended`. The connection is
    // shared: one that `shutdown` still holds outlives the server.
    ~LanguageServer() override;

    const QString& command() const { return m_command; }
    const JSON& settings() const { return m_settings; }
    const QUrl& root() const { return m_root; }
    const State& state() const { return m_state; }
    // The server's answer to "initialize": its "capabilities" member, null
    // until then.
    const JSON& capabilities() const { return m_capabilities; }
    const std::shared_ptr<LSPConnection>& connection() const { return m_connection; }

    // The complete current issues of one document as `issues` gives them;
    // each delivery replaces what was there before.
    struct Issues {
        // Sorted by line and column.
        QList<SyntaxIssue> kept;
        // Left out past `issueLimit`.
        qsizetype more = 0;

        friend bool operator==(const Issues&, const Issues&) = default;
    };
    std::function<void(const QUrl& url, const Issues& issues)> onDiagnostics;
    // Called once, when the server leaves `starting` or `running`.
    std::function<void(const std::optional<QString>& reason)> onStop;

    // The handshake. On a launch failure or an unanswered "initialize" the
    // server stops with a reason.
    void start();
    // Called when the server is `running`, at once; after the start while it
    // is `starting`; with `ended` when it is or becomes `stopped`.
    void ready(std::function<void(LSPResult<void>)> done);
    // Sent while running, held back while starting (sent in order after
    // "initialized"), dropped once stopped.
    void notify(const QString& method, const JSON& params);
    // Moves to `stopped`: forgets the documents and held-back notifications,
    // fails waiting callers, logs a reason and tells `onStop`. Neither stops
    // the transport nor ends the connection. A second call does nothing.
    void stop(const std::optional<QString>& reason);
    // The polite end on a connection: "shutdown" (2 s at most), "exit", 0.3 s,
    // then the transport is stopped and the connection ended. `done`, when
    // given, follows.
    static void shutdown(std::shared_ptr<LSPConnection> connection, std::function<void()> done = {});

    // True when the capability is the boolean true or any object.
    bool hasCapability(const QString& name) const;
    static const JSON& clientCapabilities();

    // Documents. The key of a document is the cleaned path of its URL (".."
    // resolved, symbolic links not), so two spellings name one document.
    bool hasDocument(const QUrl& url) const;
    void open(const QUrl& url, const QString& languageID, const QString& text);
    // Sends the one replacement between the stored and the new text when the
    // server takes incremental changes: `made`, the editor's own change, when
    // it is given and fits the stored text, else the one found by comparing
    // the texts. A server that takes whole texts gets
    // the latest one once changes pause for `changePause`, made and
    // written out on the thread pool: a large text costs the interface
    // thread nothing per keystroke. Anything sent to the server, a request
    // about any document included, sends a held-back text first.
    void change(const QUrl& url, const QString& text, const std::optional<TextChange>& made = std::nullopt);
    void save(const QUrl& url);
    void close(const QUrl& url);
    // The server's text synchronisation kind: 2 incremental, else full.
    qint64 syncKind() const;
    const Document* document(const QUrl& url) const;

    // The editor's questions, with UTF-16 offsets into the document as the
    // server knows it. A capability the server did not announce, or a document
    // that is not open, answers empty at once without a request.
    LSPRequest completion(const QUrl& url, qsizetype offset, const std::optional<QString>& trigger,
                          Callback<CompletionItem::List> done);
    LSPRequest resolveCompletion(const CompletionItem& item, Callback<CompletionItem> done);
    LSPRequest signatureHelp(const QUrl& url, qsizetype offset, const std::optional<QString>& trigger,
                             Retrigger retrigger, Callback<std::optional<SignatureHelp>> done);
    LSPRequest hover(const QUrl& url, qsizetype offset, Callback<std::optional<QString>> done);
    LSPRequest definition(const QUrl& url, qsizetype offset, Callback<QList<LSPLocation>> done);
    // The outline in text order, bounded as `SymbolOutline::Listed` says.
    LSPRequest documentSymbols(const QUrl& url, Callback<SymbolOutline::Listed> done);

    // The characters that start completion or signature help as the user types.
    QSet<QString> completionTriggers() const;
    QSet<QString> signatureTriggers() const;
    QSet<QString> signatureRetriggers() const;
    // {textDocument: {uri}, position}, or nothing when the document is not open.
    std::optional<JSON> positionParams(const QUrl& url, qsizetype offset) const;

    // Diagnostics: one protocol diagnostic as an issue (severities 3 and 4 and
    // malformed entries give none), and a list of them sorted. Given the
    // document's text as the server has it, lines and columns are the
    // editor's, read through LSPPlaces; without it, the server's as they
    // stand. Findings of one range are one issue, an error if any is, with
    // their messages one a line; the first `issueLimit` are kept, and how many
    // more there were is told with them.
    static constexpr qsizetype issueLimit = 3000;
    static std::optional<SyntaxIssue> issue(const JSON& diagnostic, const QString* text = nullptr);
    static Issues issues(const JSON* diagnostics, const QString* text = nullptr);
    // A fresh pull of every open document's diagnostics after `delay`,
    // replacing the pull in progress; only for servers that offer pulls.
    void schedulePull(std::chrono::milliseconds delay);

    // The server's own messages.
    void handleNotification(const QString& method, const JSON& params);
    std::optional<JSON> handleRequest(const QString& method, const JSON& params);

    // The URL as sent on the wire.
    static QString uriText(const QUrl& url);
    static QString documentKey(const QUrl& url);

private:
    // A request to make once the server is ready, or the answer at once.
    struct Outgoing {
        QString method;
        JSON params;
        std::chrono::milliseconds timeout;
    };
    template <typename T> using Plan = std::variant<T, Outgoing>;

    template <typename T>
    LSPRequest ask(Callback<T> done, std::function<Plan<T>()> plan, std::function<T(const JSON&)> decode);
    // A request asked of the server: answered once, with the first of its
    // answer, its failure or its cancelling.
    template <typename T> struct Asked {
        Callback<T> done;
        LSPRequest request;
        void finish(LSPResult<T> result)
        {
            if (done)
                std::exchange(done, nullptr)(std::move(result));
        }
    };
    // Hands the server's reply to `asked`, decoded by `decode`.
    template <typename T>
    static LSPConnection::ReplyHandler decodedFor(std::shared_ptr<Asked<T>> asked,
                                                  std::function<T(const JSON&)> decode);

    void initialized(const JSON& answer);
    // The reason a failed "initialize" stops the server with.
    QString startFailure(const LSPFailure& failure) const;
    // Sends every held-back whole text, in the order of sending.
    void sendHeldChanges();
    // A notification whose params are made on the thread pool while running.
    void notifyFromPool(const QString& method, std::function<JSON()> params);
    // {uri, name} of the root folder.
    JSON workspaceFolder() const;
    void failReadyWaiters();
    void pullNext(quint64 generation, QStringList keys);
    void deliverPull(const QUrl& url, const JSON& answer);
    // Decodes a document's diagnostics on the thread pool, where a report of
    // hundreds of thousands costs the interface thread nothing, and hands
    // them to `onDiagnostics` unless a later delivery for the document came
    // meanwhile or the server stopped.
    void deliverIssues(const QUrl& url, JSON diagnostics, std::optional<QString> text);
    QSet<QString> triggerSet(const QString& provider, const QString& list) const;

    QString m_command;
    JSON m_settings;
    QUrl m_root;
    std::shared_ptr<LSPConnection> m_connection;
    State m_state;
    JSON m_capabilities;
    QHash<QString, Document> m_documents;
    QList<std::pair<QString, JSON>> m_queued;
    QList<std::function<void(LSPResult<void>)>> m_readyWaiters;
    JSON m_initializationOptions;
    // The diagnostics pull: its delay, its generation (a new schedule makes the
    // old pull's late steps do nothing) and its request in flight.
    QTimer m_pullTimer;
    quint64 m_pullGeneration = 0;
    LSPRequest m_pullRequest;
    // The number of the latest delivery of issues for each document.
    QHash<QString, quint64> m_issueDeliveries;
    // Sends what is held back once changes pause.
    QTimer m_changeTimer;
    bool m_holdsChanges = false;
    static constexpr std::chrono::milliseconds changePause{200};
};

template <typename T>
LSPRequest LanguageServer::ask(Callback<T> done, std::function<Plan<T>()> plan, std::function<T(const JSON&)> decode)
{
    auto operation = std::make_shared<Asked<T>>(std::move(done), LSPRequest());
    ready([this, operation, plan = std::move(plan), decode = std::move(decode)](LSPResult<void> isReady) {
        if (!operation->done)
            return;
        if (!isReady)
            return operation->finish(std::unexpected(isReady.error()));
        sendHeldChanges();
        auto next = plan();
        if (T* answer = std::get_if<T>(&next))
            return operation->finish(std::move(*answer));
        const Outgoing& outgoing = std::get<Outgoing>(next);
        operation->request =
            m_connection->request(outgoing.method, outgoing.params, outgoing.timeout, decodedFor(operation, decode));
    });
    return LSPRequest([operation] {
        operation->request.cancel();
        operation->finish(std::unexpected(LSPFailure::cancelled()));
    });
}

template <typename T>
LSPConnection::ReplyHandler LanguageServer::decodedFor(std::shared_ptr<Asked<T>> asked,
                                                       std::function<T(const JSON&)> decode)
{
    return [asked = std::move(asked), decode = std::move(decode)](LSPConnection::Reply reply) {
        if (!reply)
            return asked->finish(std::unexpected(reply.error()));
        // Decoded on the pool, where a long list or a large file's outline
        // costs the interface thread nothing. The application carries the
        // value back: the request's own handle decides whether it is still
        // wanted.
        runInBackground(
            QCoreApplication::instance(), [decode, answer = std::move(*reply)] { return decode(answer); },
            [asked](T value) { asked->finish(std::move(value)); });
    };
}
