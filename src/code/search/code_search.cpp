#include "code/search/code_search.h"

#include "code/workspace/checkout_scan.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/replace_runs.h"
#include "code/workspace/repository_checkouts.h"
#include "platform/background_work.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

namespace {

// The threads a scan matches files on, beside the pool's other work.
QThreadPool& searchWorkers()
{
    static QThreadPool workers;
    return workers;
}

// Files matched side by side before their matches join the results in order;
// at most one such batch is read past the limit.
constexpr qsizetype batchSize = 1024;

struct FileScan {
    const QString* path = nullptr;
    // None for a file without text.
    std::optional<std::expected<QList<SearchMatch>, TextSearch::Failure>> matches;
};

} // namespace

CodeSearch::CodeSearch(QObject* parent) : QObject(parent)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(delay);
    connect(&m_pending, &QTimer::timeout, this, &CodeSearch::run);
}

CodeSearch::~CodeSearch()
{
    if (m_running)
        m_running->request_stop();
}

template <typename T> void CodeSearch::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    m_dirty = true;
}

void CodeSearch::publish()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    Q_EMIT changed();
}

void CodeSearch::setOptions(const SearchOptions& options)
{
    if (options == m_options)
        return;
    m_options = options;
    m_dirty = true;
    publish();
    m_pending.start();
}

void CodeSearch::setReplacement(const QString& replacement)
{
    assign(m_replacement, replacement);
    publish();
}

void CodeSearch::setFolded(const QSet<QString>& folded)
{
    assign(m_folded, folded);
    publish();
}

void CodeSearch::clear()
{
    assign(m_results, {});
    assign(m_matchCount, 0);
    assign(m_truncated, false);
    assign(m_partial, false);
    assign(m_problem, std::optional<QString>());
    assign(m_isSearching, false);
    publish();
}

void CodeSearch::run()
{
    if (m_running) {
        m_running->request_stop();
        m_running.reset();
    }
    const std::optional<Inputs> taken = m_options.query.isEmpty() || !inputs ? std::nullopt : inputs();
    if (!taken) {
        clear();
        return;
    }
    const auto pattern = TextSearch::makePattern(m_options);
    if (!pattern) {
        assign(m_problem, std::optional(TextSearch::message(pattern.error())));
        assign(m_results, {});
        assign(m_matchCount, 0);
        assign(m_isSearching, false);
        publish();
        return;
    }
    assign(m_problem, std::optional<QString>());
    assign(m_isSearching, true);
    publish();
    const std::stop_source source;
    m_running = source;
    runInBackground(
        this,
        [options = m_options, inputs = *taken, pattern = *pattern, cache = m_cache, listing = m_listing,
         stop = source.get_token()]() mutable -> std::optional<Outcome> {
            bool partial = false;
            if (inputs.coverage == Coverage::scanCutShort) {
                std::optional<QStringList> listed = listing->files(inputs.root, inputs.look, stop);
                if (stop.stop_requested())
                    return std::nullopt;
                if (listed)
                    inputs.paths = *std::move(listed);
                partial = !listed;
            }
            std::optional<Outcome> outcome = searchFiles(options, inputs, pattern, *cache, stop);
            if (outcome)
                outcome->partial = partial;
            return outcome;
        },
        [this, source](const std::optional<Outcome>& outcome) {
            if (source.stop_requested() || !outcome)
                return;
            m_running.reset();
            deliver(*outcome);
        });
}

void CodeSearch::deliver(Outcome outcome)
{
    if (outcome.failure) {
        assign(m_problem, std::optional(TextSearch::message(*outcome.failure)));
        outcome = {};
    }
    assign(m_results, outcome.results);
    assign(m_matchCount, outcome.matchCount);
    assign(m_truncated, outcome.truncated);
    assign(m_partial, outcome.partial);
    assign(m_isSearching, false);
    publish();
}

void CodeSearch::replaceAll(ReplaceRuns& runs)
{
    QStringList paths;
    for (const SearchFileResult& result : m_results)
        paths.append(result.path);
    runs.replaceInFiles(paths, m_options, m_replacement, std::nullopt, [self = QPointer(this)](int) {
        if (self)
            self->run();
    });
}

void CodeSearch::replace(ReplaceRuns& runs, const QString& path, const SearchMatch& match)
{
    runs.replaceInFiles({path}, m_options, m_replacement, match, [self = QPointer(this)](int) {
        if (self)
            self->run();
    });
}

std::function<std::optional<CodeSearch::Inputs>()> CodeSearch::inputsOf(const RepositoryCheckouts& checkouts,
                                                                        const CheckoutScan& scan, const OpenTabs& tabs)
{
    return [&checkouts, &scan, &tabs]() -> std::optional<Inputs> {
        if (!checkouts.checkout() || !scan.scan())
            return std::nullopt;
        Inputs taken{.root = *checkouts.checkout(),
                     .coverage = scan.scan()->truncated ? Coverage::scanCutShort : Coverage::whole,
                     .look = scan.looks()};
        for (const CodeFile& file : scan.scan()->files) {
            if (file.status != FileStatus::ignored && file.workID)
                taken.paths.append(file.path);
        }
        for (const OpenFile* tab : tabs.tabs()) {
            if (!tab->document().isDirty)
                continue;
            if (std::optional<QString> text = tab->editor().text())
                taken.unsaved.insert(tab->path(), *text);
        }
        return taken;
    };
}

std::optional<CodeSearch::Outcome> CodeSearch::searchFiles(const SearchOptions& options, const Inputs& inputs,
                                                           const TextSearch::Pattern& pattern, TextCache& cache,
                                                           std::stop_token stop)
{
    const std::vector<TextSearch::Pattern> includes = TextSearch::compileGlobs(options.include);
    const std::vector<TextSearch::Pattern> excludes = TextSearch::compileGlobs(options.exclude);
    std::vector<FileScan> files;
    for (const QString& path : inputs.paths) {
        if (!includes.empty() && !TextSearch::anyMatches(includes, path))
            continue;
        if (TextSearch::anyMatches(excludes, path))
            continue;
        files.push_back({&path, std::nullopt});
    }
    const TextCache::Worth worth = [&pattern](QByteArrayView bytes) { return TextSearch::mayMatch(pattern, bytes); };
    const auto scan = [&](FileScan& file) {
        if (stop.stop_requested())
            return;
        const auto unsaved = inputs.unsaved.constFind(*file.path);
        const std::optional<QString> text = unsaved != inputs.unsaved.cend()
                                                ? std::optional(*unsaved)
                                                : cache.readCachedText(inputs.root + u'/' + *file.path, worth);
        if (text)
            file.matches = TextSearch::findMatches(*text, pattern, fileLimit);
    };
    Outcome outcome;
    for (auto batch = files.begin(); batch != files.end();) {
        const auto batchEnd = files.end() - batch > batchSize ? batch + batchSize : files.end();
        QtConcurrent::blockingMap(&searchWorkers(), batch, batchEnd, scan);
        if (stop.stop_requested())
            return std::nullopt;
        for (; batch != batchEnd; ++batch) {
            if (!batch->matches)
                continue;
            if (!*batch->matches) {
                outcome.failure = batch->matches->error();
                return outcome;
            }
            QList<SearchMatch>& matches = **batch->matches;
            if (matches.isEmpty())
                continue;
            // No file gives more than what is left of the total.
            matches.resize(std::min<qsizetype>(matches.size(), totalLimit - outcome.matchCount));
            outcome.matchCount += int(matches.size());
            outcome.results.append({*batch->path, std::move(matches)});
            if (outcome.matchCount >= totalLimit) {
                outcome.truncated = true;
                return outcome;
            }
        }
    }
    return outcome;
}
