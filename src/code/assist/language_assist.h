#pragma once

#include "lsp/completion_item.h"
#include "lsp/language_server.h"
#include "lsp/language_server_spec.h"
#include "lsp/lsp_location.h"
#include "lsp/signature_help.h"

#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

// The editor's assist source for one open document, backed by the language
// server that serves it: completions, their details, signature help, hover text
// and the jump to a definition. It owns no server and no document: every
// question asks `target` anew for the server that runs with the document open,
// so help follows the servers, the trust answer and the document without being
// told. Every failure ends in a neutral answer, never in a message to the user.
// Offsets are UTF-16 units into the document's text. Interface thread only.
class LanguageAssist final {
public:
    struct Target {
        LanguageServer* server = nullptr;
        QUrl url;
    };
    // Answers only while the server runs and has the document open; it must
    // hold what it reads weakly, so that an assist keeps nothing alive.
    using TargetFunction = std::function<std::optional<Target>()>;
    using Open = std::function<void(const LSPLocation&)>;

    LanguageAssist(LanguageServerSpec spec, TargetFunction target, Open open);

    bool isReady() const;
    QSet<QString> completionTriggers() const;
    QSet<QString> signatureTriggers() const;
    QSet<QString> signatureRetriggers() const;
    // Only a "completionProvider" object whose "resolveProvider" is true.
    bool resolvesCompletions() const;
    Hyphens hyphens() const { return m_spec.hyphens; }
    bool completesCalls() const { return m_spec.completesCalls; }

    // Each calls `done` once, with the neutral answer (nothing, the item
    // unchanged, false) when there is no target or the request fails; without
    // a target that happens before the call returns and nothing is sent.
    // Cancelling the returned handle cancels the request.
    LSPRequest completion(qsizetype offset, const std::optional<QString>& trigger,
                          std::function<void(std::optional<CompletionItem::List>)> done) const;
    LSPRequest resolve(const CompletionItem& item, std::function<void(CompletionItem)> done) const;
    LSPRequest signatureHelp(qsizetype offset, const std::optional<QString>& trigger, Retrigger retrigger,
                             std::function<void(std::optional<SignatureHelp>)> done) const;
    LSPRequest hover(qsizetype offset, std::function<void(std::optional<QString>)> done) const;
    // True when the server named a place and the first one was handed to
    // `open`.
    LSPRequest definition(qsizetype offset, std::function<void(bool)> done) const;

private:
    template <typename T, typename Answer>
    LSPRequest ask(std::function<void(Answer)> done, Answer neutral,
                   const std::function<LSPRequest(LanguageServer&, const QUrl&, LanguageServer::Callback<T>)>& call,
                   std::function<Answer(T)> answer) const;

    LanguageServerSpec m_spec;
    TargetFunction m_target;
    Open m_open;
};
