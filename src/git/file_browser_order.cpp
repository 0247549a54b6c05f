#include "git/file_browser_order.h"

#include "git/galloping_merge.h"
#include "git/piece_workers.h"

#include <QCollator>
#include <QtConcurrentMap>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Paths given sort keys by one thread at a time.
constexpr qsizetype sortKeyBatch = 4096;

struct Batch {
    qsizetype from = 0;
    qsizetype to = 0;
};

} // namespace

void FileBrowserOrder::sort(QList<CodeFile>& entries)
{
    const QLocale locale;
    if (locale != m_locale || !holds(entries)) {
        m_locale = locale;
        m_paths.assign(entries.size(), QString());
        m_permutation = permutation(entries, m_paths);
    }
    // The entries are put in that order where they lie, following each cycle
    // of the permutation, rather than moved into a second list as large.
    std::vector<qsizetype> order = m_permutation;
    for (qsizetype start = 0; start < qsizetype(order.size()); ++start) {
        if (order[start] == start)
            continue;
        CodeFile held = std::move(entries[start]);
        qsizetype at = start;
        while (order[at] != start) {
            const qsizetype from = order[at];
            entries[at] = std::move(entries[from]);
            order[at] = at;
            at = from;
        }
        entries[at] = std::move(held);
        order[at] = at;
    }
}

bool FileBrowserOrder::holds(const QList<CodeFile>& entries) const
{
    return std::ranges::equal(entries, m_paths, {}, &CodeFile::path);
}

std::vector<qsizetype> FileBrowserOrder::permutation(const QList<CodeFile>& entries, std::vector<QString>& paths)
{
    // Sort keys are made once per path, which is far cheaper than collating
    // every comparison, in batches on the pool (a collator serves one thread).
    std::vector<Batch> batches;
    for (qsizetype from = 0; from < entries.size(); from += sortKeyBatch)
        batches.push_back({from, std::min(from + sortKeyBatch, entries.size())});
    std::vector<std::optional<QCollatorSortKey>> keys(entries.size());
    // Where a key sorts before the one in front of it; a batch marks its own,
    // while its keys are at hand, and the first of each batch is compared
    // afterwards.
    std::vector<char> stepsBack(entries.size());
    const CodeFile* const files = entries.constData();
    QtConcurrent::blockingMap(&pieceWorkers(), batches, [&](Batch& batch) {
        QCollator finder;
        finder.setNumericMode(true);
        finder.setCaseSensitivity(Qt::CaseInsensitive);
        for (qsizetype i = batch.from; i < batch.to; ++i) {
            paths[i] = files[i].path;
            keys[i] = finder.sortKey(files[i].path);
            stepsBack[i] = i > batch.from && keys[i]->compare(*keys[i - 1]) < 0;
        }
    });
    std::vector<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&](qsizetype a, qsizetype b) { return keys[a]->compare(*keys[b]) < 0; };
    // A scan gives most paths in this order already, so the runs in order
    // are found and merged pairwise, close to one pass where a sort from
    // scratch compares each entry many times; merging a long run with short
    // ones compares only around those. A merge takes the earlier run first
    // on equal keys, so the order is that of a stable sort.
    for (const Batch& batch : batches)
        stepsBack[batch.from] = batch.from > 0 && before(batch.from, batch.from - 1);
    std::vector<qsizetype> runEnds;
    for (qsizetype at = 1; at <= qsizetype(order.size()); ++at)
        if (at == qsizetype(order.size()) || stepsBack[at])
            runEnds.push_back(at);
    std::vector<qsizetype> merged(order.size());
    while (runEnds.size() > 1) {
        std::vector<qsizetype> mergedEnds;
        qsizetype start = 0;
        for (std::size_t run = 0; run < runEnds.size(); run += 2) {
            const qsizetype middle = runEnds[run];
            const qsizetype end = run + 1 < runEnds.size() ? runEnds[run + 1] : middle;
            gallopingMerge(order.begin() + start, order.begin() + middle, order.begin() + middle, order.begin() + end,
                           merged.begin() + start, before);
            mergedEnds.push_back(end);
            start = end;
        }
        order.swap(merged);
        runEnds = std::move(mergedEnds);
    }
    return order;
}
