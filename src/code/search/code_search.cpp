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
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The threads a scan matches files on, beside the pool's other work.
QThreadPool& searchWorkers()
{
    static QThreadPool workers;
    return workers;
}

struct FileScan {
    const QString* path = nullptr;
    // None for a file without text.
    std::optional<std::expected<QList<SearchMatch>, TextSearch::Failure>> matches;
    // Set once `matches` holds what the file gave.
    std::atomic<bool> done = false;
};

// Joins the file's matches to the outcome; false once the scan is over: the
// file's matching failed, or the outcome holds the most matches there may be.
bool joinScan(CodeSearch::Outcome& outcome, FileScan& file)
{
    if (!file.matches)
        return true;
    if (!*file.matches) {
        outcome.failure = file.matches->error();
        return false;
    }
    QList<SearchMatch>& matches = **file.matches;
    if (matches.isEmpty())
        return true;
    // No file gives more than what is left of the total.
    matches.resize(std::min<qsizetype>(matches.size(), CodeSearch::totalLimit - outcome.matchCount));
    outcome.matchCount += int(matches.size());
    outcome.results.append({*file.path, std::move(matches)});
    outcome.truncated = outcome.matchCount >= CodeSearch::totalLimit;
    return !outcome.truncated;
}

} // namespace

CodeSearch::CodeSearch(QObject* parent) : QObject(parent)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(delay);
    connect(&m_pending, &QTimer::timeout, this, &CodeSearch::showDelayed);
}

CodeSearch::~CodeSearch()
{
    if (m_running)
        m_running->stop.request_stop();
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
    start(Showing::afterDelay);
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
    start(Showing::atOnce);
}

void CodeSearch::showDelayed()
{
    if (!m_running || m_running->showing == Showing::atOnce) {
        run();
        return;
    }
    if (std::optional<Outcome> outcome = std::exchange(m_running->outcome, std::nullopt)) {
        m_running.reset();
        deliver(*std::move(outcome));
        return;
    }
    m_running->showing = Showing::atOnce;
}

void CodeSearch::start(Showing showing)
{
    if (m_running) {
        m_running->stop.request_stop();
        m_running.reset();
    }
    // What is shown when there is nothing to search waits for the delay.
    const std::optional<Inputs> taken = m_options.query.isEmpty() || !inputs ? std::nullopt : inputs();
    if (!taken) {
        if (showing == Showing::atOnce)
            clear();
        return;
    }
    const auto pattern = TextSearch::makePattern(m_options);
    if (!pattern) {
        if (showing == Showing::atOnce) {
            assign(m_problem, std::optional(TextSearch::message(pattern.error())));
            assign(m_results, {});
            assign(m_matchCount, 0);
            assign(m_isSearching, false);
            publish();
        }
        return;
    }
    if (showing == Showing::atOnce) {
        assign(m_problem, std::optional<QString>());
        assign(m_isSearching, true);
        publish();
    }
    const std::stop_source source;
    m_running = Running{.stop = source, .showing = showing};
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
        [this, source](std::optional<Outcome> outcome) {
            if (source.stop_requested() || !outcome || !m_running)
                return;
            if (m_running->showing == Showing::afterDelay) {
                m_running->outcome = std::move(outcome);
                return;
            }
            m_running.reset();
            deliver(*std::move(outcome));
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
    std::vector<const QString*> taken;
    for (const QString& path : inputs.paths) {
        if (!includes.empty() && !TextSearch::anyMatches(includes, path))
            continue;
        if (TextSearch::anyMatches(excludes, path))
            continue;
        taken.push_back(&path);
    }
    std::vector<FileScan> files(taken.size());
    for (size_t index = 0; index < taken.size(); ++index)
        files[index].path = taken[index];
    const TextCache::Worth worth = [&pattern](QByteArrayView bytes) { return TextSearch::mayMatch(pattern, bytes); };
    const auto scan = [&](FileScan& file, QByteArray& buffer) {
        const auto unsaved = inputs.unsaved.constFind(*file.path);
        const std::optional<QString> text = unsaved != inputs.unsaved.cend()
                                                ? std::optional(*unsaved)
                                                : cache.readCachedText(inputs.root + u'/' + *file.path, buffer, worth);
        if (text)
            file.matches = TextSearch::findMatches(*text, pattern, fileLimit);
    };

    // Each worker takes the next file nobody took yet, so none waits for
    // another's slow file while files are left; whichever finds the next
    // file in order done joins it and those after it that are done too.
    Outcome outcome;
    std::mutex joining;
    size_t joined = 0;
    std::atomic<bool> over = false;
    const auto join = [&](std::unique_lock<std::mutex> lock) {
        if (!lock.owns_lock() || over)
            return;
        for (; joined < files.size() && files[joined].done.load(std::memory_order_acquire); ++joined) {
            if (!joinScan(outcome, files[joined])) {
                over = true;
                return;
            }
        }
    };
    std::atomic<size_t> next = 0;
    // A read buffer each, kept from one file to the next.
    std::vector<QByteArray> workers(size_t(searchWorkers().maxThreadCount()) + 1);
    QtConcurrent::blockingMap(&searchWorkers(), workers, [&](QByteArray& buffer) {
        for (size_t index = next++; index < files.size() && !over && !stop.stop_requested(); index = next++) {
            scan(files[index], buffer);
            files[index].done.store(true, std::memory_order_release);
            join(std::unique_lock(joining, std::try_to_lock));
        }
    });
    if (stop.stop_requested())
        return std::nullopt;
    // Files done while another worker joined wait for this.
    join(std::unique_lock(joining));
    return outcome;
}

#include "moc_code_search.cpp"
