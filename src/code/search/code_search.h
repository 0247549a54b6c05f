#pragma once

#include "code/search/checkout_listing.h"
#include "code/search/search_file_result.h"
#include "code/search/search_options.h"
#include "code/search/text_cache.h"
#include "code/search/text_search.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class CheckoutScan;
class OpenTabs;
class ReplaceRuns;
class RepositoryCheckouts;

// The search across the files of a workspace's checkout, as they are now: a
// file open with unsaved edits is searched in its edited text, every other
// file in its text on disk. It lives on the interface thread and scans on
// the pool; a newer search cancels the one running, whose outcome is then
// dropped. `changed` is emitted whenever a value differs from what it was.
class CodeSearch : public QObject {
    Q_OBJECT

public:
    // Whether `Inputs::paths` are every file to search.
    enum class Coverage {
        whole,
        // The scan they come from stopped at its file limit: the search
        // reads git's own list of the checkout's files instead, and these
        // only when git gives none.
        scanCutShort,
    };
    // What a search reads, taken on the interface thread.
    struct Inputs {
        // The checkout folder.
        QString root;
        // Relative paths, in the order they are searched.
        QStringList paths;
        // The current text of every open file with unsaved edits.
        QHash<QString, QString> unsaved;
        Coverage coverage = Coverage::whole;
        // With a scan cut short: what counts the changes of the checkout's
        // files, so git's list is taken again only after one; none: at
        // every search.
        std::optional<quint64> look;
    };
    struct Outcome {
        QList<SearchFileResult> results;
        int matchCount = 0;
        // The scan stopped at `totalLimit`.
        bool truncated = false;
        // Only the paths of a scan cut short were searched.
        bool partial = false;
        // A file's matching ran past the step limit; the scan stopped there.
        std::optional<TextSearch::Failure> failure;
    };

    static constexpr int totalLimit = 5000;
    static constexpr int fileLimit = 500;
    // A change of the options shows a search once they stay put this long.
    // The search itself starts at the change, so the wait for typing to
    // pause and the search overlap.
    static constexpr std::chrono::milliseconds delay{200};

    explicit CodeSearch(QObject* parent = nullptr);
    ~CodeSearch() override;

    const SearchOptions& options() const { return m_options; }
    // A value that differs starts a search at once, shown after `delay`
    // unless a later change comes first.
    void setOptions(const SearchOptions& options);
    const QString& replacement() const { return m_replacement; }
    void setReplacement(const QString& replacement);
    // Relative paths of result files whose matches are hidden; kept across
    // searches.
    const QSet<QString>& folded() const { return m_folded; }
    void setFolded(const QSet<QString>& folded);

    const QList<SearchFileResult>& results() const { return m_results; }
    int matchCount() const { return m_matchCount; }
    bool isSearching() const { return m_isSearching; }
    bool truncated() const { return m_truncated; }
    // The last search read only the files of a scan cut short at its limit.
    bool partial() const { return m_partial; }
    // Shown instead of results: the query is no pattern, or one too slow.
    const std::optional<QString>& problem() const { return m_problem; }

    // What to search; none while there is nothing to search (no checkout,
    // no scan yet).
    std::function<std::optional<Inputs>()> inputs;
    // The inputs of a workspace: its current checkout, the files of its
    // latest scan that git does not ignore and that exist (every file git
    // lists when the scan stopped at its limit), and the unsaved tabs'
    // texts. All three outlive the answer.
    static std::function<std::optional<Inputs>()> inputsOf(const RepositoryCheckouts& checkouts,
                                                           const CheckoutScan& scan, const OpenTabs& tabs);

    // Starts a search now with the current options, cancelling the running
    // one; a pending delayed start stays.
    void run();

    // Replaces every listed match, or the one `match` of `path`, through the
    // workspace's runs (open tabs in their editors as one undo step), then
    // searches again so the results show what is left.
    void replaceAll(ReplaceRuns& runs);
    void replace(ReplaceRuns& runs, const QString& path, const SearchMatch& match);

    // The scan: `inputs`' paths that pass the include and exclude globs, in
    // order, at most `fileLimit` matches from a file and `totalLimit` in all.
    // Files are matched side by side on a pool of threads; the result is the
    // one a scan in order gives. None once `stop` is requested.
    static std::optional<Outcome> searchFiles(const SearchOptions& options, const Inputs& inputs,
                                              const TextSearch::Pattern& pattern, TextCache& cache,
                                              std::stop_token stop = {});

Q_SIGNALS:
    void changed();

private:
    // Whether a search's outcome is shown when it comes, or kept until the
    // delay ends.
    enum class Showing { atOnce, afterDelay };
    struct Running {
        std::stop_source stop;
        Showing showing = Showing::atOnce;
        // The outcome of a search that ended before its delay.
        std::optional<Outcome> outcome;
    };

    void start(Showing showing);
    // The delay ended: shows the search its change started, or searches now.
    void showDelayed();
    void clear();
    void deliver(Outcome outcome);
    // Stores a differing value; `publish` then tells observers once.
    template <typename T> void assign(T& field, const T& value);
    void publish();

    SearchOptions m_options;
    QString m_replacement;
    QSet<QString> m_folded;
    QList<SearchFileResult> m_results;
    int m_matchCount = 0;
    bool m_isSearching = false;
    bool m_truncated = false;
    bool m_partial = false;
    std::optional<QString> m_problem;
    bool m_dirty = false;
    QTimer m_pending;
    // Its stop is requested when a newer search starts or the model goes.
    std::optional<Running> m_running;
    std::shared_ptr<TextCache> m_cache = std::make_shared<TextCache>();
    std::shared_ptr<CheckoutListing> m_listing = std::make_shared<CheckoutListing>();
};
