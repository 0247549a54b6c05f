#include "lsp/language_server.h"

#include "platform/log.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto pullAfterRefresh = 50ms;

// The value of one "workspace/configuration" item: the settings under its
// dotted section, all of them without one, null where the path leads nowhere.
JSON configurationValue(const JSON& settings, const JSON& item)
{
    const QString* section = item.stringAt(u"section"_s);
    if (!section)
        return settings;
    const QStringList parts = section->split(u'.', Qt::SkipEmptyParts);
    const JSON* at = &settings;
    for (const QString& part : parts) {
        at = at->find(part);
        if (!at)
            return JSON();
    }
    return *at;
}

} // namespace

void LanguageServer::handleNotification(const QString& method, const JSON& params)
{
    if (method == u"textDocument/publishDiagnostics"_s) {
        const QString* uri = params.stringAt(u"uri"_s);
        if (!uri)
            return;
        const QUrl url(*uri, QUrl::StrictMode);
        if (!url.isValid())
            return;
        // Places are read against the text the server was last sent; a
        // document it does not have open keeps the server's lines.
        const Document* open = document(url);
        const JSON* diagnostics = params.find(u"diagnostics"_s);
        deliverIssues(url, diagnostics ? *diagnostics : JSON(), open ? std::optional(open->text()) : std::nullopt);
        return;
    }
    // Nothing is shown to the user, and only a server's errors and warnings
    // reach the log: its informational and verbose lines (a TypeScript
    // server writes dozens, raw JSON among them) would crowd out the app's
    // own in the diagnostics a bug report sends.
    if (method == u"window/logMessage"_s || method == u"window/showMessage"_s) {
        constexpr qint64 warningType = 2;
        const std::optional<qint64> type = params.integerAt(u"type"_s);
        if (const QString* message = params.stringAt(u"message"_s); message && type && *type <= warningType)
            qCWarning(lcLsp, "%s: %s", qUtf8Printable(m_command), qUtf8Printable(*message));
    }
}

std::optional<JSON> LanguageServer::handleRequest(const QString& method, const JSON& params)
{
    if (method == u"workspace/configuration"_s) {
        JSON::Array values;
        if (const JSON* items = params.find(u"items"_s); items && items->array()) {
            for (const JSON& item : *items->array())
                values.append(configurationValue(m_settings, item));
        }
        return JSON(std::move(values));
    }
    if (method == u"workspace/workspaceFolders"_s) {
        return JSON::array({workspaceFolder()});
    }
    if (method == u"workspace/diagnostic/refresh"_s)
        schedulePull(pullAfterRefresh);
    return std::nullopt;
}
