#include "lsp/language_server.h"

#include "lsp/lsp_places.h"
#include "platform/background_work.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto pullTimeout = 30s;

bool offersPulls(const JSON& capabilities)
{
    const JSON* provider = capabilities.find(u"diagnosticProvider"_s);
    return provider && (provider->boolean() == true || provider->object());
}

} // namespace

namespace {

std::optional<SyntaxIssue> diagnosticIssue(const JSON& diagnostic, const LSPPlaces* places)
{
    const auto range = LSPRange::from(diagnostic.find(u"range"_s));
    const QString* message = diagnostic.stringAt(u"message"_s);
    if (!range || !message)
        return std::nullopt;
    SyntaxIssue::Severity severity = SyntaxIssue::Severity::error;
    if (const auto level = diagnostic.integerAt(u"severity"_s)) {
        if (*level == 2)
            severity = SyntaxIssue::Severity::warning;
        else if (*level != 1)
            return std::nullopt;
    }
    LSPPlaces::Place start{int(range->start.line + 1), qsizetype(range->start.character)};
    LSPPlaces::Place end{int(range->end.line + 1), qsizetype(range->end.character)};
    if (places) {
        start = places->place(range->start);
        end = places->place(range->end);
    }
    return SyntaxIssue{
        .line = start.line,
        .column = int(start.column + 1),
        .message = SyntaxIssue::shortened(QStringView(*message).trimmed(), SyntaxIssue::messageLimit),
        .severity = severity,
        .endLine = end.line,
        .endColumn = int(end.column + 1),
    };
}

} // namespace

std::optional<SyntaxIssue> LanguageServer::issue(const JSON& diagnostic, const QString* text)
{
    const std::optional<LSPPlaces> places = text ? std::optional<LSPPlaces>(*text) : std::nullopt;
    return diagnosticIssue(diagnostic, places ? &*places : nullptr);
}

LanguageServer::Issues LanguageServer::issues(const JSON* diagnostics, const QString* text)
{
    Issues result;
    if (!diagnostics || !diagnostics->array())
        return result;
    QList<SyntaxIssue> found;
    const std::optional<LSPPlaces> places = text ? std::optional<LSPPlaces>(*text) : std::nullopt;
    for (const JSON& diagnostic : *diagnostics->array()) {
        if (auto issue = diagnosticIssue(diagnostic, places ? &*places : nullptr))
            found.append(std::move(*issue));
    }
    const auto range = [](const SyntaxIssue& issue) {
        return std::tuple(issue.line, issue.column, issue.endLine, issue.endColumn);
    };
    std::ranges::stable_sort(found, {}, range);
    // Findings on one range are one issue, kept or not: past the kept ones,
    // "more" counts the ranges.
    const SyntaxIssue* lastMore = nullptr;
    for (SyntaxIssue& issue : found) {
        if (lastMore && range(*lastMore) == range(issue))
            continue;
        if (!result.kept.isEmpty() && range(result.kept.back()) == range(issue)) {
            SyntaxIssue& same = result.kept.back();
            if (issue.severity == SyntaxIssue::Severity::error)
                same.severity = SyntaxIssue::Severity::error;
            if (same.message.size() < SyntaxIssue::messageLimit && !same.message.contains(issue.message))
                same.message =
                    SyntaxIssue::shortened(QString(same.message + u'\n' + issue.message), SyntaxIssue::messageLimit);
        } else if (result.kept.size() < issueLimit) {
            result.kept.append(std::move(issue));
        } else {
            ++result.more;
            lastMore = &issue;
        }
    }
    return result;
}

void LanguageServer::schedulePull(std::chrono::milliseconds delay)
{
    if (!offersPulls(m_capabilities) && m_state.phase != Phase::starting)
        return;
    const quint64 generation = ++m_pullGeneration;
    m_pullRequest.cancel();
    m_pullTimer.disconnect(this);
    connect(&m_pullTimer, &QTimer::timeout, this, [this, generation] {
        ready([self = QPointer(this), generation](LSPResult<void> isReady) {
            if (!self || !isReady || generation != self->m_pullGeneration || !offersPulls(self->m_capabilities))
                return;
            self->pullNext(generation, self->m_documents.keys());
        });
    });
    m_pullTimer.start(delay);
}

// One document after the other, never two at once. A newer schedule moves the
// generation on, which ends this pull at its next step.
void LanguageServer::pullNext(quint64 generation, QStringList keys)
{
    // A held-back text sent now schedules a pull of its own, which ends this one.
    sendHeldChanges();
    if (generation != m_pullGeneration)
        return;
    while (!keys.isEmpty()) {
        const auto found = m_documents.constFind(keys.takeFirst());
        if (found == m_documents.cend())
            continue;
        const QUrl url = found->url;
        m_pullRequest = m_connection->request(
            u"textDocument/diagnostic"_s, JSON::object({{u"textDocument"_s, JSON::object({{u"uri"_s, uriText(url)}})}}),
            pullTimeout, [self = QPointer(this), generation, keys, url](LSPConnection::Reply answer) {
                if (!self || generation != self->m_pullGeneration)
                    return;
                if (answer)
                    self->deliverPull(url, *answer);
                self->pullNext(generation, keys);
            });
        return;
    }
}

void LanguageServer::deliverPull(const QUrl& url, const JSON& answer)
{
    if (!hasDocument(url))
        return;
    if (const QString* kind = answer.stringAt(u"kind"_s); kind && *kind == u"unchanged"_s)
        return;
    const JSON* items = answer.find(u"items"_s);
    deliverIssues(url, items ? *items : JSON(), document(url)->text());
}

void LanguageServer::deliverIssues(const QUrl& url, JSON diagnostics, std::optional<QString> text)
{
    const QString key = documentKey(url);
    const quint64 delivery = ++m_issueDeliveries[key];
    runInBackground(
        this,
        [diagnostics = std::move(diagnostics), text = std::move(text)] {
            return issues(&diagnostics, text ? &*text : nullptr);
        },
        [this, url, key, delivery](const Issues& found) {
            // A later delivery for the document may have been decoded first.
            if (m_state.phase == Phase::stopped || m_issueDeliveries.value(key) != delivery || !onDiagnostics)
                return;
            onDiagnostics(url, found);
        });
}
