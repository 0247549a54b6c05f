#include "lsp/language_server.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto initializeTimeout = 60s;
constexpr auto shutdownTimeout = 2s;
constexpr auto exitGrace = 300ms;

JSON numbers(int from, int to)
{
    JSON::Array list;
    for (int n = from; n <= to; ++n)
        list.append(n);
    return JSON(std::move(list));
}

JSON strings(std::initializer_list<QString> texts)
{
    JSON::Array list;
    for (const QString& text : texts)
        list.append(text);
    return JSON(std::move(list));
}

JSON buildClientCapabilities()
{
    const JSON formats = strings({u"markdown"_s, u"plaintext"_s});
    const JSON completionItem = JSON::object({
        {u"snippetSupport"_s, true},
        {u"insertReplaceSupport"_s, true},
        {u"labelDetailsSupport"_s, true},
        {u"deprecatedSupport"_s, true},
        {u"preselectSupport"_s, true},
        {u"documentationFormat"_s, formats},
        {u"resolveSupport"_s,
         JSON::object({{u"properties"_s, strings({u"documentation"_s, u"detail"_s, u"additionalTextEdits"_s})}})},
        {u"insertTextModeSupport"_s, JSON::object({{u"valueSet"_s, JSON::array({1})}})},
    });
    const JSON textDocument = JSON::object({
        {u"synchronization"_s,
         JSON::object({{u"didSave"_s, true}, {u"willSave"_s, false}, {u"dynamicRegistration"_s, false}})},
        {u"publishDiagnostics"_s, JSON::object({{u"relatedInformation"_s, false}, {u"versionSupport"_s, false}})},
        {u"diagnostic"_s, JSON::object({{u"dynamicRegistration"_s, false}, {u"relatedDocumentSupport"_s, false}})},
        {u"completion"_s,
         JSON::object({
             {u"contextSupport"_s, true},
             {u"completionItem"_s, completionItem},
             {u"completionItemKind"_s, JSON::object({{u"valueSet"_s, numbers(1, 25)}})},
             {u"completionList"_s,
              JSON::object({{u"itemDefaults"_s, strings({u"editRange"_s, u"insertTextFormat"_s, u"data"_s})}})},
         })},
        {u"hover"_s, JSON::object({{u"contentFormat"_s, formats}})},
        {u"signatureHelp"_s,
         JSON::object({
             {u"contextSupport"_s, true},
             {u"signatureInformation"_s,
              JSON::object({
                  {u"documentationFormat"_s, formats},
                  {u"parameterInformation"_s,
                   JSON::object({{u"labelOffsetSupport"_s, true}, {u"activeParameterSupport"_s, true}})},
              })},
         })},
        {u"definition"_s, JSON::object({{u"linkSupport"_s, true}})},
        {u"documentSymbol"_s,
         JSON::object({
             {u"hierarchicalDocumentSymbolSupport"_s, true},
             {u"symbolKind"_s, JSON::object({{u"valueSet"_s, numbers(1, 26)}})},
         })},
    });
    return JSON::object({
        {u"general"_s, JSON::object({{u"positionEncodings"_s, strings({u"utf-16"_s})}})},
        {u"textDocument"_s, textDocument},
        {u"workspace"_s,
         JSON::object({
             {u"configuration"_s, true},
             {u"diagnostics"_s, JSON::object({{u"refreshSupport"_s, true}})},
             {u"workspaceFolders"_s, true},
             {u"didChangeConfiguration"_s, JSON::object({{u"dynamicRegistration"_s, false}})},
         })},
        {u"window"_s, JSON::object({{u"workDoneProgress"_s, false}})},
    });
}

} // namespace

LanguageServer::LanguageServer(QString command, JSON settings, QUrl root, std::unique_ptr<LSPTransport> transport,
                               JSON initializationOptions)
    : m_command(std::move(command)), m_settings(std::move(settings)), m_root(std::move(root)),
      m_connection(std::make_shared<LSPConnection>(std::move(transport))),
      m_initializationOptions(std::move(initializationOptions))
{
    m_pullTimer.setSingleShot(true);
    m_changeTimer.setSingleShot(true);
    connect(&m_changeTimer, &QTimer::timeout, this, &LanguageServer::sendHeldChanges);
    // The connection may outlive this server (a shutdown holds it), so its
    // callbacks reach the server only while it exists.
    const QPointer<LanguageServer> self(this);
    m_connection->onNotification = [self](const QString& method, const JSON& params) {
        if (self)
            self->handleNotification(method, params);
    };
    m_connection->onRequest = [self](const QString& method, const JSON& params) -> std::optional<JSON> {
        return self ? self->handleRequest(method, params) : std::nullopt;
    };
    m_connection->onEnd = [self](const std::optional<QString>& reason) {
        if (self)
            self->stop(reason);
    };
}

LanguageServer::~LanguageServer()
{
    failReadyWaiters();
}

void LanguageServer::start()
{
    if (auto started = m_connection->start(); !started) {
        stop(m_command + u" wouldn't start: "_s + started.error());
        return;
    }
    const JSON params = JSON::object({
        {u"processId"_s, QCoreApplication::applicationPid()},
        {u"clientInfo"_s, JSON::object({{u"name"_s, u"Tavrin"_s}})},
        {u"rootUri"_s, uriText(m_root)},
        {u"rootPath"_s, m_root.toLocalFile()},
        {u"workspaceFolders"_s, JSON::array({workspaceFolder()})},
        {u"capabilities"_s, clientCapabilities()},
        {u"initializationOptions"_s, m_initializationOptions},
    });
    const QPointer<LanguageServer> self(this);
    m_connection->request(u"initialize"_s, params, initializeTimeout,
                          [self, connection = m_connection](LSPConnection::Reply answer) {
                              if (!self)
                                  return;
                              if (answer) {
                                  self->initialized(*answer);
                                  return;
                              }
                              self->stop(self->startFailure(answer.error()));
                              connection->close();
                          });
}

QString LanguageServer::startFailure(const LSPFailure& failure) const
{
    // A server that stopped says best why.
    if (const std::optional<QString>& ended = m_connection->endReason();
        failure.kind == LSPFailure::Kind::ended && ended)
        return m_command + u" didn't answer when started. "_s + *ended;
    if (failure.kind == LSPFailure::Kind::unreadable)
        return m_command + u" answered when started, but the answer couldn't be read: "_s + failure.message + u"."_s;
    return m_command + u" didn't answer when started ("_s + failure.text() + u")."_s;
}

void LanguageServer::initialized(const JSON& answer)
{
    if (m_state.phase != Phase::starting)
        return;
    const JSON* capabilities = answer.find(u"capabilities"_s);
    m_capabilities = capabilities ? *capabilities : JSON();
    m_connection->notify(u"initialized"_s, JSON(JSON::Object()));
    if (!m_settings.isNull())
        m_connection->notify(u"workspace/didChangeConfiguration"_s, JSON::object({{u"settings"_s, m_settings}}));
    m_state = {Phase::running, std::nullopt};
    for (const auto& [method, params] : std::exchange(m_queued, {})) {
        if (!m_connection->hasEnded())
            m_connection->notify(method, params);
    }
    for (const auto& waiter : std::exchange(m_readyWaiters, {}))
        waiter({});
}

void LanguageServer::ready(std::function<void(LSPResult<void>)> done)
{
    switch (m_state.phase) {
    case Phase::starting:
        m_readyWaiters.append(std::move(done));
        return;
    case Phase::running:
        done({});
        return;
    case Phase::stopped:
        done(std::unexpected(LSPFailure::ended()));
        return;
    }
}

void LanguageServer::notify(const QString& method, const JSON& params)
{
    sendHeldChanges();
    switch (m_state.phase) {
    case Phase::starting:
        m_queued.append({method, params});
        return;
    case Phase::running:
        m_connection->notify(method, params);
        return;
    case Phase::stopped:
        return;
    }
}

void LanguageServer::notifyFromPool(const QString& method, std::function<JSON()> params)
{
    switch (m_state.phase) {
    case Phase::starting:
        m_queued.append({method, params()});
        return;
    case Phase::running:
        m_connection->notifyFromPool(method, std::move(params));
        return;
    case Phase::stopped:
        return;
    }
}

void LanguageServer::stop(const std::optional<QString>& reason)
{
    if (m_state.phase == Phase::stopped)
        return;
    m_state = {Phase::stopped, reason};
    m_documents.clear();
    m_changeTimer.stop();
    m_queued.clear();
    failReadyWaiters();
    if (reason)
        qCWarning(lcLsp, "%s stopped: %s", qUtf8Printable(m_command), qUtf8Printable(*reason));
    if (onStop)
        onStop(reason);
}

void LanguageServer::failReadyWaiters()
{
    for (const auto& waiter : std::exchange(m_readyWaiters, {}))
        waiter(std::unexpected(LSPFailure::ended()));
}

void LanguageServer::shutdown(std::shared_ptr<LSPConnection> connection, std::function<void()> done)
{
    LSPConnection* context = connection.get();
    context->request(u"shutdown"_s, JSON(), shutdownTimeout,
                     [connection = std::move(connection), done = std::move(done)](const LSPConnection::Reply&) {
                         connection->expectEnd();
                         connection->notify(u"exit"_s, JSON());
                         LSPConnection* context = connection.get();
                         QTimer::singleShot(exitGrace, context, [connection, done] {
                             connection->close();
                             if (done)
                                 done();
                         });
                     });
}

JSON LanguageServer::workspaceFolder() const
{
    return JSON::object(
        {{u"uri"_s, uriText(m_root)}, {u"name"_s, QFileInfo(QDir::cleanPath(m_root.toLocalFile())).fileName()}});
}

bool LanguageServer::hasCapability(const QString& name) const
{
    const JSON* capability = m_capabilities.find(name);
    return capability && (capability->boolean() == true || capability->object());
}

const JSON& LanguageServer::clientCapabilities()
{
    static const JSON capabilities = buildClientCapabilities();
    return capabilities;
}

QString LanguageServer::uriText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

QString LanguageServer::documentKey(const QUrl& url)
{
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : url.toString();
}
