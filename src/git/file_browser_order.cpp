#include "git/file_browser_order.h"

#include "git/galloping_merge.h"
#include "git/piece_workers.h"

#include <QtConcurrentMap>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>

#include <unicode/ucol.h>

namespace {

// Paths given sort keys by one thread at a time.
constexpr qsizetype sortKeyBatch = 2048;
// Up to this many batches are made on the calling thread.
constexpr std::size_t serialKeyBatches = 4;

// One thread's sort keys, end to end in one block rather than one
// allocation each: two keys' bytes compare as their paths collate.
struct KeyBatch {
    qsizetype from = 0;
    qsizetype to = 0;
    std::string bytes;
    // Where the key of each path from `from` on ends.
    std::vector<std::size_t> ends;

    std::string_view key(qsizetype path) const
    {
        const std::size_t start = path == from ? 0 : ends[path - from - 1];
        return {bytes.data() + start, ends[path - from] - start};
    }
};

// Makes sort keys on one thread: ICU's key for the locale's collation with
// case ignored and runs of digits by value; in the C locale (or one ICU
// cannot open) a path's UTF-8 bytes, so paths go by code point, case and all.
class KeyMaker {
public:
    explicit KeyMaker(const QLocale& locale)
    {
        if (locale.language() == QLocale::C)
            return;
        m_normalizing = open(locale, UCOL_ON);
        m_plain = open(locale, UCOL_OFF);
    }
    ~KeyMaker()
    {
        for (UCollator* collator : {m_normalizing, m_plain})
            if (collator)
                ucol_close(collator);
    }
    KeyMaker(const KeyMaker&) = delete;
    KeyMaker& operator=(const KeyMaker&) = delete;

    void append(QStringView path, std::string& bytes) const
    {
        const bool ascii = std::ranges::all_of(path, [](QChar c) { return c.unicode() < 0x80; });
        if (!m_normalizing || !m_plain) {
            if (ascii) {
                const std::size_t at = bytes.size();
                bytes.resize(at + std::size_t(path.size()));
                std::ranges::transform(path, bytes.begin() + qsizetype(at), [](QChar c) { return char(c.unicode()); });
            } else
                bytes.append(path.toUtf8().constData());
            return;
        }
        // Normalizing leaves ASCII as it is, and costs a third of the time
        // a key takes, so most paths are given their keys without it.
        UCollator* const collator = ascii ? m_plain : m_normalizing;
        const auto text = reinterpret_cast<const UChar*>(path.utf16());
        const std::size_t at = bytes.size();
        // Most keys fit in four bytes a character; the rest are made again
        // in the room they ask for.
        auto room = int32_t(path.size() * 4 + 16);
        for (;;) {
            bytes.resize(at + std::size_t(room));
            const int32_t length =
                ucol_getSortKey(collator, text, int32_t(path.size()), reinterpret_cast<uint8_t*>(&bytes[at]), room);
            if (length <= room) {
                // Less the closing NUL, which every key has.
                bytes.resize(at + std::size_t(std::max(length - 1, 0)));
                return;
            }
            room = length;
        }
    }

private:
    static UCollator* open(const QLocale& locale, UColAttributeValue normalizing)
    {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = ucol_open(locale.bcp47Name().replace(u'-', u'_').toLatin1().constData(), &status);
        if (U_FAILURE(status))
            return nullptr;
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, normalizing, &status);
        ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return collator;
    }

    UCollator* m_normalizing = nullptr;
    UCollator* m_plain = nullptr;
};

} // namespace

void FileBrowserOrder::sort(QList<CodeFile>& entries)
{
    const QLocale locale;
    if (locale != m_locale || !holds(entries)) {
        m_locale = locale;
        m_paths.assign(entries.size(), QString());
        m_permutation = permutation(entries, m_paths, locale);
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

std::vector<qsizetype> FileBrowserOrder::permutation(const QList<CodeFile>& entries, std::vector<QString>& paths,
                                                     const QLocale& locale)
{
    // Sort keys are made once per path, which is far cheaper than collating
    // every comparison, in batches on the pool (a collator serves one thread).
    std::vector<KeyBatch> batches;
    for (qsizetype from = 0; from < entries.size(); from += sortKeyBatch)
        batches.push_back({from, std::min(from + sortKeyBatch, entries.size()), {}, {}});
    // Where a key sorts before the one in front of it; a batch marks its own,
    // while its keys are at hand, and the first of each batch is compared
    // afterwards.
    std::vector<char> stepsBack(entries.size());
    const CodeFile* const files = entries.constData();
    const auto makeKeys = [&](KeyBatch& batch) {
        const KeyMaker maker(locale);
        batch.ends.reserve(batch.to - batch.from);
        batch.bytes.reserve(std::size_t(batch.to - batch.from) * 48);
        for (qsizetype i = batch.from; i < batch.to; ++i) {
            paths[i] = files[i].path;
            maker.append(files[i].path, batch.bytes);
            batch.ends.push_back(batch.bytes.size());
            stepsBack[i] = i > batch.from && batch.key(i) < batch.key(i - 1);
        }
    };
    // The keys of a few thousand paths take less than starting threads for
    // them, which on a busy machine wait their turn to run.
    if (batches.size() <= serialKeyBatches)
        std::ranges::for_each(batches, makeKeys);
    else
        QtConcurrent::blockingMap(&pieceWorkers(), batches, makeKeys);
    std::vector<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&](qsizetype a, qsizetype b) {
        return batches[a / sortKeyBatch].key(a) < batches[b / sortKeyBatch].key(b);
    };
    // A scan gives most paths in this order already, so the runs in order
    // are found and merged pairwise, close to one pass where a sort from
    // scratch compares each entry many times; merging a long run with short
    // ones compares only around those. A merge takes the earlier run first
    // on equal keys, so the order is that of a stable sort.
    for (const KeyBatch& batch : batches)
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
