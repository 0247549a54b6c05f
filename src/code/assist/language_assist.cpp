#include "code/assist/language_assist.h"

using namespace Qt::StringLiterals;

LanguageAssist::LanguageAssist(LanguageServerSpec spec, TargetFunction target, Open open)
    : m_spec(std::move(spec)), m_target(std::move(target)), m_open(std::move(open))
{}

bool LanguageAssist::isReady() const
{
    const std::optional<Target> target = m_target();
    return target && target->server;
}

QSet<QString> LanguageAssist::completionTriggers() const
{
    const std::optional<Target> target = m_target();
    return target && target->server ? target->server->completionTriggers() : QSet<QString>();
}

QSet<QString> LanguageAssist::signatureTriggers() const
{
    const std::optional<Target> target = m_target();
    return target && target->server ? target->server->signatureTriggers() : QSet<QString>();
}

QSet<QString> LanguageAssist::signatureRetriggers() const
{
    const std::optional<Target> target = m_target();
    return target && target->server ? target->server->signatureRetriggers() : QSet<QString>();
}

bool LanguageAssist::resolvesCompletions() const
{
    const std::optional<Target> target = m_target();
    if (!target || !target->server)
        return false;
    const JSON* provider = target->server->capabilities().find(u"completionProvider"_s);
    return provider && provider->isTrueAt(u"resolveProvider"_s);
}

template <typename T, typename Answer>
LSPRequest
LanguageAssist::ask(std::function<void(Answer)> done, Answer neutral,
                    const std::function<LSPRequest(LanguageServer&, const QUrl&, LanguageServer::Callback<T>)>& call,
                    std::function<Answer(T)> answer) const
{
    const std::optional<Target> target = m_target();
    if (!target || !target->server) {
        done(std::move(neutral));
        return {};
    }
    return call(*target->server, target->url,
                [done = std::move(done), neutral = std::move(neutral), answer = std::move(answer)](
                    LSPResult<T> result) mutable { done(result ? answer(std::move(*result)) : std::move(neutral)); });
}

LSPRequest LanguageAssist::completion(qsizetype offset, const std::optional<QString>& trigger,
                                      std::function<void(std::optional<CompletionItem::List>)> done) const
{
    return ask<CompletionItem::List, std::optional<CompletionItem::List>>(
        std::move(done), std::nullopt,
        [&](LanguageServer& server, const QUrl& url, auto reply) {
            return server.completion(url, offset, trigger, std::move(reply));
        },
        [](CompletionItem::List list) { return std::optional(std::move(list)); });
}

LSPRequest LanguageAssist::resolve(const CompletionItem& item, std::function<void(CompletionItem)> done) const
{
    return ask<CompletionItem, CompletionItem>(
        std::move(done), item,
        [&](LanguageServer& server, const QUrl&, auto reply) {
            return server.resolveCompletion(item, std::move(reply));
        },
        [](CompletionItem resolved) { return resolved; });
}

LSPRequest LanguageAssist::signatureHelp(qsizetype offset, const std::optional<QString>& trigger, Retrigger retrigger,
                                         std::function<void(std::optional<SignatureHelp>)> done) const
{
    return ask<std::optional<SignatureHelp>, std::optional<SignatureHelp>>(
        std::move(done), std::nullopt,
        [&](LanguageServer& server, const QUrl& url, auto reply) {
            return server.signatureHelp(url, offset, trigger, retrigger, std::move(reply));
        },
        [](std::optional<SignatureHelp> help) { return help; });
}

LSPRequest LanguageAssist::hover(qsizetype offset, std::function<void(std::optional<QString>)> done) const
{
    return ask<std::optional<QString>, std::optional<QString>>(
        std::move(done), std::nullopt,
        [&](LanguageServer& server, const QUrl& url, auto reply) {
            return server.hover(url, offset, std::move(reply));
        },
        [](std::optional<QString> text) { return text; });
}

LSPRequest LanguageAssist::definition(qsizetype offset, std::function<void(bool)> done) const
{
    return ask<QList<LSPLocation>, bool>(
        std::move(done), false,
        [&](LanguageServer& server, const QUrl& url, auto reply) {
            return server.definition(url, offset, std::move(reply));
        },
        [open = m_open](const QList<LSPLocation>& places) {
            if (places.isEmpty())
                return false;
            open(places.first());
            return true;
        });
}
