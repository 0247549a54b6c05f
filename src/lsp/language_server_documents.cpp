#include "lsp/language_server.h"

#include "lsp/lsp_position.h"
#include "lsp/lsp_range.h"
#include "lsp/text_change.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto pullAfterOpen = 50ms;
constexpr auto pullAfterChange = 300ms;

JSON identifier(const QUrl& url)
{
    return JSON::object({{u"uri"_s, LanguageServer::uriText(url)}});
}

JSON changeParams(const QString& uri, qint64 version, const JSON& change)
{
    return JSON::object({
        {u"textDocument"_s, JSON::object({{u"uri"_s, uri}, {u"version"_s, version}})},
        {u"contentChanges"_s, JSON::array({change})},
    });
}

} // namespace

bool LanguageServer::hasDocument(const QUrl& url) const
{
    return m_documents.contains(documentKey(url));
}

const LanguageServer::Document* LanguageServer::document(const QUrl& url) const
{
    const auto found = m_documents.constFind(documentKey(url));
    return found == m_documents.cend() ? nullptr : &found.value();
}

void LanguageServer::open(const QUrl& url, const QString& languageID, const QString& text)
{
    const QString key = documentKey(url);
    if (const auto open = m_documents.constFind(key); open != m_documents.cend())
        close(QUrl(open->url)); // a copy: closing removes the entry it lives in
    m_documents.insert(key, Document{url, languageID, 1, LSPLineTable::of(text)});
    notify(u"textDocument/didOpen"_s, JSON::object({{u"textDocument"_s, JSON::object({
                                                                            {u"uri"_s, uriText(url)},
                                                                            {u"languageId"_s, languageID},
                                                                            {u"version"_s, 1},
                                                                            {u"text"_s, text},
                                                                        })}}));
    schedulePull(pullAfterOpen);
}

void LanguageServer::change(const QUrl& url, const QString& text, const std::optional<TextChange>& made)
{
    const QString key = documentKey(url);
    if (!m_documents.contains(key))
        return;
    if (syncKind() != 2) {
        m_documents[key].heldBack = text;
        m_holdsChanges = true;
        m_changeTimer.start(changePause);
        return;
    }
    // Whole texts held back while the server started go first.
    sendHeldChanges();
    const auto found = m_documents.find(key);
    const QString& stored = found->text();
    // The editor's change fits when it turns the stored text into one of the
    // new text's length with its own text in place; anything else is found
    // again by comparing the texts.
    const bool fits = made && made->range.location >= 0 && made->range.end() <= stored.size() &&
                      stored.size() - made->range.length + made->text.size() == text.size() &&
                      QStringView(text).sliced(made->range.location, made->text.size()) == made->text;
    const auto replacement = fits ? (made->range.length == 0 && made->text.isEmpty()
                                         ? std::nullopt
                                         : std::optional(TextChange::keepingLineEnds(stored, *made)))
                                  : TextChange::between(stored, text);
    if (!replacement)
        return;
    found->version += 1;
    const LSPRange range{LSPPosition::at(replacement->range.location, found->lines),
                         LSPPosition::at(replacement->range.end(), found->lines)};
    found->lines.replace(replacement->range, replacement->text);
    notify(u"textDocument/didChange"_s,
           changeParams(uriText(url), found->version,
                        JSON::object({{u"range"_s, range.json()}, {u"text"_s, replacement->text}})));
    schedulePull(pullAfterChange);
}

void LanguageServer::sendHeldChanges()
{
    if (!std::exchange(m_holdsChanges, false))
        return;
    m_changeTimer.stop();
    for (Document& document : m_documents) {
        if (!document.heldBack)
            continue;
        QString text = *std::exchange(document.heldBack, std::nullopt);
        if (text == document.text())
            continue;
        document.version += 1;
        document.lines = LSPLineTable::of(text);
        notifyFromPool(u"textDocument/didChange"_s,
                       [uri = uriText(document.url), version = document.version, text = std::move(text)] {
                           return changeParams(uri, version, JSON::object({{u"text"_s, text}}));
                       });
        schedulePull(pullAfterChange);
    }
}

void LanguageServer::save(const QUrl& url)
{
    sendHeldChanges();
    const Document* open = document(url);
    if (!open)
        return;
    JSON::Object params{{u"textDocument"_s, identifier(url)}};
    if (const JSON* save = m_capabilities.find({u"textDocumentSync"_s, u"save"_s});
        save && save->isTrueAt(u"includeText"_s))
        params.insert(u"text"_s, open->text());
    notify(u"textDocument/didSave"_s, JSON(std::move(params)));
    schedulePull(0ms);
}

void LanguageServer::close(const QUrl& url)
{
    if (m_documents.remove(documentKey(url)) == 0)
        return;
    notify(u"textDocument/didClose"_s, JSON::object({{u"textDocument"_s, identifier(url)}}));
}

qint64 LanguageServer::syncKind() const
{
    const JSON* sync = m_capabilities.find(u"textDocumentSync"_s);
    if (!sync)
        return 1;
    if (const auto kind = sync->integer())
        return *kind;
    return sync->integerAt(u"change"_s).value_or(1);
}
