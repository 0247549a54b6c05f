#pragma once

#include "git/git_error.h"
#include "git/object_id.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

// git's commit-graph: the parents, committer dates and generation numbers of
// commits, kept by git beside the objects so history walks need not inflate
// commits. Read from `objects/info/commit-graph`, else from the split chain
// in `objects/info/commit-graphs`; every file's trailing SHA-1 is checked
// when it is opened, so a damaged graph is never used. Immutable once open.
class CommitGraph {
public:
    // A generation above every stored one: what a commit outside the graph
    // counts as, as git counts it.
    static constexpr std::uint64_t infiniteGeneration = ~std::uint64_t(0);

    struct Commit {
        QList<ObjectID> parents;
        // Seconds since the epoch, as on the committer line.
        qint64 committed = 0;
        // The corrected commit date when the graph has one for every layer,
        // else the topological level; either way larger than every parent's.
        std::uint64_t generation = 0;
    };

    // The graph of an objects folder; nullptr when it has none. Fails with
    // `corrupt` when a file is damaged (checksum, layout or chain).
    static std::expected<std::unique_ptr<CommitGraph>, GitError> open(const QString& objectsFolder);

    CommitGraph(const CommitGraph&) = delete;
    CommitGraph& operator=(const CommitGraph&) = delete;
    ~CommitGraph();

    // A commit's stored data with its parents as places in the graph, so
    // walks can mark commits by place instead of hashing their ids.
    struct Entry {
        QVarLengthArray<std::uint32_t, 2> parents;
        qint64 committed = 0;
        std::uint64_t generation = 0;
    };

    // The stored data of a commit; absent when the graph does not hold it or
    // its entry points outside the graph.
    std::optional<Commit> commit(const ObjectID& id) const;
    // Where the graph holds a commit: a place below `size()`.
    std::optional<std::uint32_t> position(const ObjectID& id) const;
    // The data at a place; absent when the place or its entry points outside
    // the graph.
    std::optional<Entry> entry(std::uint32_t position) const;
    std::optional<ObjectID> idAt(std::uint32_t position) const;
    // Commits in every layer.
    std::uint32_t size() const { return m_size; }
    // `from` and its ancestors along first parents, newest first, as far as
    // the graph holds them and at most `limit`; empty when it lacks `from`.
    QList<ObjectID> firstParents(const ObjectID& from, qsizetype limit) const;
    // Whether generations are corrected commit dates (every layer has them).
    // git then orders its merge-base walk by generation before date.
    bool hasCorrectedDates() const { return m_correctedDates; }

private:
    struct Layer;

    explicit CommitGraph(std::vector<Layer> layers);

    // The layer holding a position in the whole chain, and the position
    // within that layer.
    std::optional<std::pair<const Layer*, std::uint32_t>> locate(std::uint32_t position) const;
    // The layer and position within it of a stored id, newest layer first.
    std::optional<std::pair<const Layer*, std::uint32_t>> find(const ObjectID& id) const;

    // Base first; positions in the chain count through the layers in order.
    std::vector<Layer> m_layers;
    bool m_correctedDates = false;
    std::uint32_t m_size = 0;
};
