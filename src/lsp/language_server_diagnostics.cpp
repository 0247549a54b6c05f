#include "lsp/language_server.h"

#include "lsp/lsp_range.h"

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

// A document's lines twice: as the server counts them (a lone carriage return
// ends a line) and as the editor does (only a line feed does), so a finding is
// shown where the server meant it.
struct DocumentLines {
    LSPLineTable protocol;
    QList<qsizetype> feeds{0};

    explicit DocumentLines(const QString& text) : protocol(LSPLineTable::of(text))
    {
        for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
            feeds.append(at + 1);
    }

    // The editor's 1-based line and column of a protocol position.
    std::pair<int, int> editorPlace(const LSPPosition& position) const
    {
        const qsizetype offset = position.offset(protocol);
        const qsizetype line = std::upper_bound(feeds.cbegin(), feeds.cend(), offset) - feeds.cbegin() - 1;
        return {int(line + 1), int(offset - feeds[line] + 1)};
    }
};

// Only a carriage return without a line feed after it makes the two counts
// differ; elsewhere the server's lines and columns are ours as they stand.
bool hasLoneCarriageReturn(const QString* text)
{
    if (!text)
        return false;
    for (qsizetype at = text->indexOf(u'\r'); at >= 0; at = text->indexOf(u'\r', at + 1)) {
        if (at + 1 == text->size() || text->at(at + 1) != u'\n')
            return true;
    }
    return false;
}

std::optional<SyntaxIssue> diagnosticIssue(const JSON& diagnostic, const DocumentLines* lines)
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
    std::pair start{int(range->start.line + 1), int(range->start.character + 1)};
    std::pair end{int(range->end.line + 1), int(range->end.character + 1)};
    if (lines) {
        start = lines->editorPlace(range->start);
        end = lines->editorPlace(range->end);
    }
    return SyntaxIssue{
        .line = start.first,
        .column = start.second,
        .message = message->trimmed(),
        .severity = severity,
        .endLine = end.first,
        .endColumn = end.second,
    };
}

} // namespace

std::optional<SyntaxIssue> LanguageServer::issue(const JSON& diagnostic, const QString* text)
{
    if (!hasLoneCarriageReturn(text))
        return diagnosticIssue(diagnostic, nullptr);
    const DocumentLines lines(*text);
    return diagnosticIssue(diagnostic, &lines);
}

QList<SyntaxIssue> LanguageServer::issues(const JSON* diagnostics, const QString* text)
{
    QList<SyntaxIssue> issues;
    if (!diagnostics || !diagnostics->array())
        return issues;
    const std::optional<DocumentLines> lines =
        hasLoneCarriageReturn(text) ? std::optional<DocumentLines>(std::in_place, *text) : std::nullopt;
    for (const JSON& diagnostic : *diagnostics->array()) {
        if (auto issue = diagnosticIssue(diagnostic, lines ? &*lines : nullptr))
            issues.append(std::move(*issue));
    }
    std::ranges::stable_sort(issues, [](const SyntaxIssue& a, const SyntaxIssue& b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    return issues;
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
    if (onDiagnostics)
        onDiagnostics(url, issues(answer.find(u"items"_s), &document(url)->text));
}
