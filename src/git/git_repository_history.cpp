#include "git/git_repository.h"

#include "git/commit_graph.h"
#include "git/piece_workers.h"
#include "platform/log.h"

#include <QtConcurrentMap>

#include <algorithm>
#include <vector>

namespace {

// Commits a merge-base walk may take from its queue before it gives up.
constexpr int mergeBaseStepLimit = 1'000'000;

// Which sides reach a commit in a merge-base walk, and whether a common
// commit below it already makes it uninteresting.
enum MergeBasePaint : quint8 { fromOne = 1, fromTwos = 2, staleBelowCommon = 4 };

// git's merge base: both sides are painted down through their ancestors,
// newest committer date first, until only commits below an already found
// common one are left; of the common commits found, those that are ancestors
// of another are dropped and the newest of the rest is the base. Unreadable
// commits count as parentless and dated 0.
//
// With a commit-graph, parents, dates and generations come from it, and the
// walks take the highest generation first as git does then: the first walk
// when the generations are corrected dates, the ancestor check always, which
// also stops below the lowest generation of the commits it compares.
// Commits outside the graph count as of infinite generation.
class MergeBaseWalk {
public:
    explicit MergeBaseWalk(const GitRepository& repository)
        : m_repository(repository), m_graph(repository.commitGraph())
    {}

    std::optional<ObjectID> base(const ObjectID& a, const ObjectID& b)
    {
        if (a == b)
            return a;
        QHash<ObjectID, quint8> paint;
        const Order order = m_graph && m_graph->hasCorrectedDates() ? Order::byGeneration : Order::byDate;
        const auto common = paintDown(a, {b}, paint, order, 0);
        if (!common)
            return std::nullopt;
        QList<ObjectID> candidates;
        for (const ObjectID& id : *common)
            if (!(paint.value(id) & staleBelowCommon))
                insertByDate(candidates, id);
        if (candidates.size() > 1 && !dropAncestors(candidates))
            return std::nullopt;
        return candidates.isEmpty() ? std::nullopt : std::optional(candidates.front());
    }

private:
    using Commit = CommitGraph::Commit;
    struct Queued {
        std::uint64_t generation;
        qint64 committed;
        quint64 order;
        ObjectID id;
    };
    enum class Order { byDate, byGeneration };

    const Commit& commit(const ObjectID& id)
    {
        auto found = m_commits.find(id);
        if (found == m_commits.end()) {
            Commit read{{}, 0, CommitGraph::infiniteGeneration};
            if (auto stored = m_graph ? m_graph->commit(id) : std::nullopt) {
                read = std::move(*stored);
            } else if (const auto header = m_repository.commitTree(id)) {
                read.committed = header->committed;
                read.parents = header->parents;
            }
            found = m_commits.insert(id, read);
        }
        return *found;
    }

    // Newest first; among equal dates the earlier inserted stays first.
    void insertByDate(QList<ObjectID>& list, const ObjectID& id)
    {
        const qint64 committed = commit(id).committed;
        qsizetype at = 0;
        while (at < list.size() && commit(list[at]).committed >= committed)
            ++at;
        list.insert(at, id);
    }

    // Paints `one` and its ancestors fromOne and those of `twos` fromTwos into
    // `paint`, and gives the commits reached from both, newest first; absent
    // when the step limit ran out. Ordered by generation, the walk ends at the
    // first commit below `minimumGeneration`.
    std::optional<QList<ObjectID>> paintDown(const ObjectID& one, const QList<ObjectID>& twos,
                                             QHash<ObjectID, quint8>& paint, Order by, std::uint64_t minimumGeneration)
    {
        // Highest generation (when ordered by it), then newest date on top;
        // among equal ones the first queued.
        const auto later = [by](const Queued& x, const Queued& y) {
            if (by == Order::byGeneration && x.generation != y.generation)
                return x.generation < y.generation;
            return x.committed != y.committed ? x.committed < y.committed : x.order > y.order;
        };
        std::vector<Queued> queue;
        quint64 order = 0;
        const auto push = [&](const ObjectID& id) {
            const Commit& pushed = commit(id);
            queue.push_back({pushed.generation, pushed.committed, order++, id});
            std::push_heap(queue.begin(), queue.end(), later);
        };
        paint[one] |= fromOne;
        push(one);
        for (const ObjectID& two : twos) {
            paint[two] |= fromTwos;
            push(two);
        }
        const auto anyNotStale = [&] {
            return std::ranges::any_of(
                queue, [&](const Queued& queued) { return !(paint.value(queued.id) & staleBelowCommon); });
        };
        QList<ObjectID> common;
        while (anyNotStale()) {
            if (++m_steps > mergeBaseStepLimit)
                return std::nullopt;
            std::pop_heap(queue.begin(), queue.end(), later);
            const Queued popped = queue.back();
            queue.pop_back();
            if (by == Order::byGeneration && popped.generation < minimumGeneration)
                break;
            const ObjectID& id = popped.id;
            quint8 flags = paint.value(id) & (fromOne | fromTwos | staleBelowCommon);
            if (flags == (fromOne | fromTwos)) {
                if (!common.contains(id))
                    insertByDate(common, id);
                flags |= staleBelowCommon;
            }
            const QList<ObjectID> parents = commit(id).parents;
            for (const ObjectID& parent : parents) {
                quint8& parentPaint = paint[parent];
                if ((parentPaint & flags) == flags)
                    continue;
                parentPaint |= flags;
                push(parent);
            }
        }
        return common;
    }

    // Removes the candidates that another candidate reaches; false when the
    // step limit ran out.
    bool dropAncestors(QList<ObjectID>& candidates)
    {
        QList<bool> redundant(candidates.size(), false);
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (redundant[i])
                continue;
            QList<ObjectID> others;
            QList<qsizetype> otherIndex;
            // Nothing below the lowest of them can reach one of them.
            std::uint64_t lowest = commit(candidates[i]).generation;
            for (qsizetype j = 0; j < candidates.size(); ++j) {
                if (j != i && !redundant[j]) {
                    others.append(candidates[j]);
                    otherIndex.append(j);
                    lowest = std::min(lowest, commit(candidates[j]).generation);
                }
            }
            QHash<ObjectID, quint8> paint;
            if (!paintDown(candidates[i], others, paint, Order::byGeneration, lowest))
                return false;
            if (paint.value(candidates[i]) & fromTwos)
                redundant[i] = true;
            for (qsizetype k = 0; k < others.size(); ++k)
                if (paint.value(others[k]) & fromOne)
                    redundant[otherIndex[k]] = true;
        }
        QList<ObjectID> kept;
        for (qsizetype i = 0; i < candidates.size(); ++i)
            if (!redundant[i])
                kept.append(candidates[i]);
        candidates = kept;
        return true;
    }

    const GitRepository& m_repository;
    const CommitGraph* const m_graph;
    QHash<ObjectID, Commit> m_commits;
    int m_steps = 0;
};

// The content of an object that must be of one kind; `word` names the kind
// in the error text.
std::expected<QByteArray, GitError> contentOfKind(const GitRepository& repository, const ObjectID& id,
                                                  GitObjectKind kind, const char* word)
{
    auto object = repository.object(id);
    if (!object)
        return std::unexpected(object.error());
    if (object->kind != kind)
        return std::unexpected(GitError::corrupt(id.shortHex() + QStringLiteral(" is not a ") + QLatin1String(word)));
    return std::move(object->content);
}

// Adds the files under a tree to `files` (one table for the whole walk, so
// no entry is copied on the way up); the first error ends the walk.
std::optional<GitError> addTreeFiles(const GitRepository& repository, const ObjectID& tree, const QString& prefix,
                                     QHash<QString, ObjectID>& files)
{
    const auto entries = repository.treeEntries(tree);
    if (!entries)
        return entries.error();
    for (const GitTreeEntry& entry : *entries) {
        const QString path = prefix + entry.name;
        if (entry.mode == u"40000") {
            if (auto failed = addTreeFiles(repository, entry.id, path + u'/', files))
                return failed;
        } else if (entry.mode != u"160000") {
            files.insert(path, entry.id);
        }
    }
    return std::nullopt;
}

// Logs shorter than this are read on the calling thread: handing work to
// the pool costs more than reading a few dozen commits.
constexpr qsizetype logReadTogetherMinimum = 256;

// The log entries of commits whose ids are known, on the pool when there are
// many; nothing for a commit that cannot be read.
std::vector<std::optional<GitLogEntry>> readLogEntries(const GitRepository& repository, const QList<ObjectID>& ids)
{
    std::vector<std::optional<GitLogEntry>> entries(ids.size());
    const auto read = [&](std::optional<GitLogEntry>& entry) {
        const ObjectID& id = ids[&entry - entries.data()];
        const auto object = repository.object(id);
        if (object && object->kind == GitObjectKind::commit)
            entry = GitLogEntry::parse(id, object->content);
    };
    if (ids.size() < logReadTogetherMinimum)
        std::ranges::for_each(entries, read);
    else
        QtConcurrent::blockingMap(&pieceWorkers(), entries, read);
    return entries;
}

} // namespace

std::expected<GitCommitHeader, GitError> GitRepository::commitTree(const ObjectID& commit) const
{
    const auto content = contentOfKind(*this, commit, GitObjectKind::commit, "commit");
    if (!content)
        return std::unexpected(content.error());
    return GitCommitHeader::parse(commit, *content);
}

std::expected<QList<GitRepository::TreeEntry>, GitError> GitRepository::treeEntries(const ObjectID& tree) const
{
    const auto content = contentOfKind(*this, tree, GitObjectKind::tree, "tree");
    if (!content)
        return std::unexpected(content.error());
    return TreeEntry::parseTree(tree, *content);
}

std::expected<QHash<QString, ObjectID>, GitError> GitRepository::treeFiles(const ObjectID& tree,
                                                                           const QString& prefix) const
{
    QHash<QString, ObjectID> files;
    if (auto failed = addTreeFiles(*this, tree, prefix, files))
        return std::unexpected(std::move(*failed));
    return files;
}

std::expected<QByteArray, GitError> GitRepository::blob(const ObjectID& blob) const
{
    return contentOfKind(*this, blob, GitObjectKind::blob, "blob");
}

QList<GitRepository::LogEntry> GitRepository::log(const ObjectID& start, int limit) const
{
    QList<LogEntry> entries;
    const CommitGraph* graph = commitGraph();
    std::optional<ObjectID> next = start;
    while (next && entries.size() < limit) {
        // Where the commit-graph holds the commits ahead, their ids are known
        // before any is read, so they are read together; else one at a time.
        QList<ObjectID> ids = graph ? graph->firstParents(*next, limit - entries.size()) : QList<ObjectID>();
        if (ids.isEmpty())
            ids.append(*next);
        const std::vector<std::optional<LogEntry>> read = readLogEntries(*this, ids);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (!read[i])
                return entries;
            entries.append(*read[i]);
            next = read[i]->parent;
            // The commit's own parent line decides; where the graph names
            // another, the walk follows the commit.
            if (i + 1 < ids.size() && next != ids[i + 1])
                break;
        }
    }
    return entries;
}

std::optional<ObjectID> GitRepository::mergeBase(const ObjectID& a, const ObjectID& b) const
{
    return MergeBaseWalk(*this).base(a, b);
}

const CommitGraph* GitRepository::commitGraph() const
{
    // Held while reading, so concurrent first walks share one load.
    const std::lock_guard guard(m_lock);
    if (!m_graph) {
        auto opened = CommitGraph::open(m_commonDir + QStringLiteral("/objects"));
        if (!opened)
            qCWarning(lcGit).noquote() << "Ignoring the commit-graph of" << m_commonDir
                                       << "and reading commits instead:" << opened.error().message();
        m_graph = opened ? std::shared_ptr<const CommitGraph>(std::move(*opened)) : nullptr;
    }
    return m_graph->get();
}

std::optional<bool> GitRepository::isAhead(const QString& branch) const
{
    const auto head = resolve(QStringLiteral("HEAD"));
    if (!head)
        return std::nullopt;
    auto tip = resolve(QStringLiteral("refs/remotes/origin/") + branch);
    if (!tip)
        tip = resolve(QStringLiteral("refs/heads/") + branch);
    if (!tip)
        return std::nullopt;
    if (*head == *tip)
        return false;
    const auto base = mergeBase(*head, *tip);
    if (!base)
        return std::nullopt;
    return *base != *head;
}
