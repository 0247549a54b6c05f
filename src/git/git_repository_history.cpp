#include "git/git_repository.h"

#include "git/commit_graph.h"
#include "git/history_rewrites.h"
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
        : m_repository(repository), m_graph(repository.commitGraph()), m_graphSize(m_graph ? m_graph->size() : 0)
    {}

    std::optional<ObjectID> base(const ObjectID& a, const ObjectID& b)
    {
        if (a == b)
            return a;
        Paint paint;
        const Order order = m_graph && m_graph->hasCorrectedDates() ? Order::byGeneration : Order::byDate;
        const auto common = paintDown(nodeOf(a), {nodeOf(b)}, paint, order, 0);
        if (!common)
            return std::nullopt;
        QList<Node> candidates;
        for (const Node node : *common)
            if (!(paint.at(node) & staleBelowCommon))
                insertByDate(candidates, node);
        if (candidates.size() > 1 && !dropAncestors(candidates))
            return std::nullopt;
        return candidates.isEmpty() ? std::nullopt : std::optional(idOf(candidates.front()));
    }

private:
    // A commit of the walk: its place in the commit-graph, or for a commit
    // the graph lacks, the graph's size plus its place in `m_outside`.
    using Node = std::uint32_t;
    struct Outside {
        ObjectID id;
        QList<ObjectID> parentIDs;
        QVarLengthArray<Node, 2> parents;
        bool parentsKnown = false;
        qint64 committed = 0;
        std::uint64_t generation = CommitGraph::infiniteGeneration;
    };
    struct Queued {
        std::uint64_t generation;
        qint64 committed;
        quint64 order;
        Node node;
    };
    enum class Order { byDate, byGeneration };

    // Marks by node, grown as commits outside the graph join.
    class Paint {
    public:
        quint8 at(Node node) const { return node < m_marks.size() ? m_marks[node] : 0; }
        quint8& operator[](Node node)
        {
            if (node >= m_marks.size())
                m_marks.resize(node + 1, 0);
            return m_marks[node];
        }

    private:
        std::vector<quint8> m_marks;
    };

    Node nodeOf(const ObjectID& id)
    {
        if (m_graph)
            if (const auto position = m_graph->position(id))
                return *position;
        if (const auto known = m_outsideNodes.constFind(id); known != m_outsideNodes.cend())
            return *known;
        // Unreadable commits count as parentless and dated 0.
        Outside outside{id, {}, {}, false, 0, CommitGraph::infiniteGeneration};
        if (const auto header = m_repository.commitTree(id)) {
            outside.committed = header->committed;
            outside.parentIDs = header->parents;
        }
        const Node node = m_graphSize + Node(m_outside.size());
        m_outsideNodes.insert(id, node);
        m_outside.push_back(std::move(outside));
        return node;
    }

    ObjectID idOf(Node node) const
    {
        return node < m_graphSize ? *m_graph->idAt(node) : m_outside[node - m_graphSize].id;
    }

    // A graph entry that cannot be read is read from the commit itself.
    CommitGraph::Entry graphEntry(Node node)
    {
        if (auto stored = m_graph->entry(node))
            return std::move(*stored);
        CommitGraph::Entry read{{}, 0, CommitGraph::infiniteGeneration};
        if (const auto header = m_repository.commitTree(idOf(node))) {
            read.committed = header->committed;
            for (const ObjectID& parent : header->parents)
                read.parents.append(nodeOf(parent));
        }
        return read;
    }

    struct Dated {
        std::uint64_t generation;
        qint64 committed;
    };
    Dated dated(Node node)
    {
        if (node < m_graphSize) {
            const CommitGraph::Entry entry = graphEntry(node);
            return {entry.generation, entry.committed};
        }
        const Outside& outside = m_outside[node - m_graphSize];
        return {outside.generation, outside.committed};
    }

    QVarLengthArray<Node, 2> parents(Node node)
    {
        if (node < m_graphSize)
            return graphEntry(node).parents;
        // Parents become nodes only when the walk reaches their child, so a
        // walk reads no more commits than it visits.
        if (!m_outside[node - m_graphSize].parentsKnown) {
            const QList<ObjectID> ids = m_outside[node - m_graphSize].parentIDs;
            QVarLengthArray<Node, 2> nodes;
            for (const ObjectID& parent : ids)
                nodes.append(nodeOf(parent));
            Outside& outside = m_outside[node - m_graphSize];
            outside.parents = nodes;
            outside.parentsKnown = true;
        }
        return m_outside[node - m_graphSize].parents;
    }

    // Newest first; among equal dates the earlier inserted stays first.
    void insertByDate(QList<Node>& list, Node node)
    {
        const qint64 date = dated(node).committed;
        qsizetype at = 0;
        while (at < list.size() && dated(list[at]).committed >= date)
            ++at;
        list.insert(at, node);
    }

    // Paints `one` and its ancestors fromOne and those of `twos` fromTwos into
    // `paint`, and gives the commits reached from both, newest first; absent
    // when the step limit ran out. Ordered by generation, the walk ends at the
    // first commit below `minimumGeneration`.
    std::optional<QList<Node>> paintDown(Node one, const QList<Node>& twos, Paint& paint, Order by,
                                         std::uint64_t minimumGeneration)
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
        const auto push = [&](Node node) {
            const Dated when = dated(node);
            queue.push_back({when.generation, when.committed, order++, node});
            std::push_heap(queue.begin(), queue.end(), later);
        };
        paint[one] |= fromOne;
        push(one);
        for (const Node two : twos) {
            paint[two] |= fromTwos;
            push(two);
        }
        const auto anyNotStale = [&] {
            return std::ranges::any_of(queue,
                                       [&](const Queued& queued) { return !(paint.at(queued.node) & staleBelowCommon); });
        };
        QList<Node> common;
        while (anyNotStale()) {
            if (++m_steps > mergeBaseStepLimit)
                return std::nullopt;
            std::pop_heap(queue.begin(), queue.end(), later);
            const Queued popped = queue.back();
            queue.pop_back();
            if (by == Order::byGeneration && popped.generation < minimumGeneration)
                break;
            const Node node = popped.node;
            quint8 flags = paint.at(node) & (fromOne | fromTwos | staleBelowCommon);
            if (flags == (fromOne | fromTwos)) {
                if (!common.contains(node))
                    insertByDate(common, node);
                flags |= staleBelowCommon;
            }
            for (const Node parent : parents(node)) {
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
    bool dropAncestors(QList<Node>& candidates)
    {
        QList<bool> redundant(candidates.size(), false);
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (redundant[i])
                continue;
            QList<Node> others;
            QList<qsizetype> otherIndex;
            // Nothing below the lowest of them can reach one of them.
            std::uint64_t lowest = dated(candidates[i]).generation;
            for (qsizetype j = 0; j < candidates.size(); ++j) {
                if (j != i && !redundant[j]) {
                    others.append(candidates[j]);
                    otherIndex.append(j);
                    lowest = std::min(lowest, dated(candidates[j]).generation);
                }
            }
            Paint paint;
            if (!paintDown(candidates[i], others, paint, Order::byGeneration, lowest))
                return false;
            if (paint.at(candidates[i]) & fromTwos)
                redundant[i] = true;
            for (qsizetype k = 0; k < others.size(); ++k)
                if (paint.at(others[k]) & fromOne)
                    redundant[otherIndex[k]] = true;
        }
        QList<Node> kept;
        for (qsizetype i = 0; i < candidates.size(); ++i)
            if (!redundant[i])
                kept.append(candidates[i]);
        candidates = kept;
        return true;
    }

    const GitRepository& m_repository;
    const CommitGraph* const m_graph;
    const Node m_graphSize;
    std::vector<Outside> m_outside;
    QHash<ObjectID, Node> m_outsideNodes;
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
    // The graph holds the parents as stored.
    if (!rewrites().isEmpty())
        return nullptr;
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
    const auto head = resolve(QStringLiteral("HEAD")).value_or(std::nullopt);
    if (!head)
        return std::nullopt;
    auto tip = resolve(QStringLiteral("refs/remotes/origin/") + branch).value_or(std::nullopt);
    if (!tip)
        tip = resolve(QStringLiteral("refs/heads/") + branch).value_or(std::nullopt);
    if (!tip)
        return std::nullopt;
    if (*head == *tip)
        return false;
    const auto base = mergeBase(*head, *tip);
    if (!base)
        return std::nullopt;
    return *base != *head;
}
