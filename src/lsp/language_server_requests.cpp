#include "lsp/language_server.h"

#include "lsp/lsp_hover.h"
#include "lsp/lsp_places.h"
#include "lsp/lsp_position.h"
#include "platform/background_work.h"
#include "platform/user_file_reader.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto completionTimeout = 10s;
constexpr auto resolveTimeout = 3s;
constexpr auto signatureTimeout = 5s;
constexpr auto hoverTimeout = 5s;
constexpr auto definitionTimeout = 10s;
constexpr auto symbolsTimeout = 10s;

// The protocol's symbol kinds (1 to 26) as the outline colours them.
SyntaxKind symbolKind(const JSON* kind)
{
    switch (kind ? kind->integer().value_or(0) : 0) {
    case 2:  // Module
    case 3:  // Namespace
    case 4:  // Package
    case 5:  // Class
    case 10: // Enum
    case 11: // Interface
    case 23: // Struct
    case 26: // TypeParameter
        return SyntaxKind::type;
    case 6:  // Method
    case 9:  // Constructor
    case 12: // Function
        return SyntaxKind::function;
    case 14: // Constant
    case 22: // EnumMember
        return SyntaxKind::constant;
    default:
        return SyntaxKind::property;
    }
}

// A range whose start and end are both positions.
std::optional<LSPRange> symbolRange(const JSON& element)
{
    for (const JSON* candidate : {element.find(u"selectionRange"_s), element.find({u"location"_s, u"range"_s}),
                                  element.find(u"range"_s)}) {
        if (auto range = LSPRange::from(candidate))
            return range;
    }
    return std::nullopt;
}

// Depth first, a parent before its children.
void collectSymbols(const JSON::Array& elements, const LSPPlaces& places, QList<SymbolOutline::Symbol>& symbols)
{
    for (const JSON& element : elements) {
        const QString* name = element.stringAt(u"name"_s);
        if (!name)
            continue;
        if (const auto range = symbolRange(element)) {
            const LSPPlaces::Stretch stretch = places.stretch(*range, name->size());
            symbols.append({*name, symbolKind(element.find(u"kind"_s)), stretch.line, stretch.columns});
        }
        if (const JSON* children = element.find(u"children"_s); children && children->array())
            collectSymbols(*children->array(), places, symbols);
    }
}

// Where each location lies in the editor's lines, read against the text the
// server had of its file when it was asked: an open document's, or else the
// file on disk, which the server reads for itself. For the thread pool.
QList<LSPLocation> placed(QList<LSPLocation> locations, const QHash<QString, LanguageServer::Document>& asked)
{
    for (LSPLocation& location : locations) {
        const auto open = asked.constFind(LanguageServer::documentKey(location.url));
        QString text;
        if (open != asked.cend()) {
            text = open->text();
        } else if (const auto file = UserFileReader::open(location.url.toLocalFile())) {
            text = QString::fromUtf8((*file)->readAll());
        }
        location.place = LSPPlaces(text).stretch(location.range, 0);
    }
    return locations;
}

} // namespace

std::optional<JSON> LanguageServer::positionParams(const QUrl& url, qsizetype offset) const
{
    const Document* open = document(url);
    if (!open)
        return std::nullopt;
    const LSPPosition position = LSPPosition::at(offset, open->lines);
    return JSON::object({{u"textDocument"_s, JSON::object({{u"uri"_s, uriText(url)}})},
                         {u"position"_s, position.json()}});
}

LSPRequest LanguageServer::completion(const QUrl& url, qsizetype offset, const std::optional<QString>& trigger,
                                      Callback<CompletionItem::List> done)
{
    return ask<CompletionItem::List>(
        std::move(done),
        [this, url, offset, trigger]() -> Plan<CompletionItem::List> {
            const JSON* provider = m_capabilities.find(u"completionProvider"_s);
            auto params = positionParams(url, offset);
            if (!provider || !provider->object() || !params)
                return CompletionItem::List{};
            JSON::Object request = *params->object();
            request.insert(u"context"_s, trigger ? JSON::object({{u"triggerKind"_s, 2}, {u"triggerCharacter"_s, *trigger}})
                                                 : JSON::object({{u"triggerKind"_s, 1}}));
            return Outgoing{u"textDocument/completion"_s, JSON(std::move(request)), completionTimeout};
        },
        [](const JSON& answer) { return CompletionItem::list(answer); });
}

LSPRequest LanguageServer::resolveCompletion(const CompletionItem& item, Callback<CompletionItem> done)
{
    const JSON* provider = m_capabilities.find(u"completionProvider"_s);
    if (!provider || !provider->isTrueAt(u"resolveProvider"_s)) {
        done(item);
        return {};
    }
    return ask<CompletionItem>(
        std::move(done),
        [item]() -> Plan<CompletionItem> { return Outgoing{u"completionItem/resolve"_s, item.raw, resolveTimeout}; },
        [item](const JSON& answer) { return CompletionItem::from(answer).value_or(item); });
}

LSPRequest LanguageServer::signatureHelp(const QUrl& url, qsizetype offset, const std::optional<QString>& trigger,
                                         Retrigger retrigger, Callback<std::optional<SignatureHelp>> done)
{
    return ask<std::optional<SignatureHelp>>(
        std::move(done),
        [this, url, offset, trigger, retrigger]() -> Plan<std::optional<SignatureHelp>> {
            const JSON* provider = m_capabilities.find(u"signatureHelpProvider"_s);
            auto params = positionParams(url, offset);
            if (!provider || !provider->object() || !params)
                return std::optional<SignatureHelp>();
            JSON::Object context{{u"triggerKind"_s, trigger ? 2 : 3}, {u"isRetrigger"_s, retrigger == Retrigger::yes}};
            if (trigger)
                context.insert(u"triggerCharacter"_s, *trigger);
            JSON::Object request = *params->object();
            request.insert(u"context"_s, JSON(std::move(context)));
            return Outgoing{u"textDocument/signatureHelp"_s, JSON(std::move(request)), signatureTimeout};
        },
        [](const JSON& answer) { return SignatureHelp::from(answer); });
}

LSPRequest LanguageServer::hover(const QUrl& url, qsizetype offset, Callback<std::optional<QString>> done)
{
    return ask<std::optional<QString>>(
        std::move(done),
        [this, url, offset]() -> Plan<std::optional<QString>> {
            auto params = positionParams(url, offset);
            if (!hasCapability(u"hoverProvider"_s) || !params)
                return std::optional<QString>();
            return Outgoing{u"textDocument/hover"_s, *params, hoverTimeout};
        },
        [](const JSON& answer) { return LSPHover::text(answer.find(u"contents"_s)); });
}

LSPRequest LanguageServer::definition(const QUrl& url, qsizetype offset, Callback<QList<LSPLocation>> done)
{
    // The answer is placed once it has come, so that step can be cancelled too.
    struct Lookup {
        Callback<QList<LSPLocation>> done;
        void finish(LSPResult<QList<LSPLocation>> result)
        {
            if (done)
                std::exchange(done, nullptr)(std::move(result));
        }
    };
    auto lookup = std::make_shared<Lookup>(std::move(done));
    auto asked = std::make_shared<QHash<QString, Document>>();
    const LSPRequest request = ask<QList<LSPLocation>>(
        [lookup, asked](LSPResult<QList<LSPLocation>> found) {
            if (!found || found->isEmpty())
                return lookup->finish(std::move(found));
            // The application, not the server, gets the answer back: the
            // request's own cancel handle decides whether it is still wanted.
            runInBackground(
                QCoreApplication::instance(),
                [locations = std::move(*found), asked] { return placed(locations, *asked); },
                [lookup](QList<LSPLocation> locations) { lookup->finish(std::move(locations)); });
        },
        [this, url, offset, asked]() -> Plan<QList<LSPLocation>> {
            auto params = positionParams(url, offset);
            if (!hasCapability(u"definitionProvider"_s) || !params)
                return QList<LSPLocation>();
            *asked = m_documents;
            return Outgoing{u"textDocument/definition"_s, *params, definitionTimeout};
        },
        [](const JSON& answer) { return LSPLocation::list(answer); });
    return LSPRequest([request, lookup] {
        request.cancel();
        lookup->finish(std::unexpected(LSPFailure::cancelled()));
    });
}

LSPRequest LanguageServer::documentSymbols(const QUrl& url, Callback<SymbolOutline::Listed> done)
{
    // The text the server had when it was asked, which its ranges are read against.
    auto asked = std::make_shared<QString>();
    return ask<SymbolOutline::Listed>(
        std::move(done),
        [this, url, asked]() -> Plan<SymbolOutline::Listed> {
            if (!hasCapability(u"documentSymbolProvider"_s) || !hasDocument(url))
                return SymbolOutline::Listed();
            *asked = document(url)->text();
            return Outgoing{u"textDocument/documentSymbol"_s,
                            JSON::object({{u"textDocument"_s, JSON::object({{u"uri"_s, uriText(url)}})}}),
                            symbolsTimeout};
        },
        [asked](const JSON& answer) {
            QList<SymbolOutline::Symbol> symbols;
            if (const JSON::Array* elements = answer.array())
                collectSymbols(*elements, LSPPlaces(*asked), symbols);
            std::ranges::stable_sort(symbols, [](const SymbolOutline::Symbol& a, const SymbolOutline::Symbol& b) {
                return std::pair(a.line, a.range.location) < std::pair(b.line, b.range.location);
            });
            return SymbolOutline::Listed::of(std::move(symbols));
        });
}

QSet<QString> LanguageServer::triggerSet(const QString& provider, const QString& list) const
{
    QSet<QString> triggers;
    const JSON* characters = m_capabilities.find({provider, list});
    if (!characters || !characters->array())
        return triggers;
    for (const JSON& character : *characters->array()) {
        if (const QString* text = character.string())
            triggers.insert(*text);
    }
    return triggers;
}

QSet<QString> LanguageServer::completionTriggers() const
{
    return triggerSet(u"completionProvider"_s, u"triggerCharacters"_s);
}

QSet<QString> LanguageServer::signatureTriggers() const
{
    return triggerSet(u"signatureHelpProvider"_s, u"triggerCharacters"_s);
}

QSet<QString> LanguageServer::signatureRetriggers() const
{
    return triggerSet(u"signatureHelpProvider"_s, u"retriggerCharacters"_s);
}
