/*
 * Reads git's commit-graph, a lone file or a chain of layers, and answers lookups of commits,
 * parents, dates and generations from the bytes held in memory. open() has Layer::read check each
 * file's checksum and chunk sizes before a CommitGraph is built, and later lookups index the
 * chunks on the strength of that. A commit's position counts across all layers: its layer's base
 * plus its local index. find() goes from an id to a layer and local index, locate() from a
 * position to the same pair, and entry() decodes the row found there.
 */
#include "git/commit_graph.h"

#include "git/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

#include <fcntl.h>

namespace {

constexpr qsizetype graphHeaderSize = 8;
constexpr qsizetype graphChecksumSize = qsizetype(ObjectID::size);
constexpr qsizetype graphFanOutSize = 256 * 4;
// Tree id, two parent positions, then the level with the date's high bits
// and the date's low 32 bits.
constexpr qsizetype graphCommitDataSize = qsizetype(ObjectID::size) + 16;
// A parent slot that holds no parent.
constexpr std::uint32_t graphNoParent = 0x70000000;
// In a second-parent slot this bit means the rest is an index into the edge chunk; in an edge,
// that it is the last parent; in a generation offset, that the rest is an index into the overflow
// chunk.
constexpr std::uint32_t graphHighBit = 0x80000000;

// The file's numbers are big-endian whatever the host, and need not be aligned. The caller must
// have checked that four bytes lie at `at`.
std::uint32_t graphUInt32(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

std::uint64_t graphUInt64(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint64>(bytes.constData() + at);
}

GitError graphDamaged(const QString& path, const char* reason)
{
    return GitError::corrupt(QStringLiteral("commit-graph ") + QFileInfo(path).fileName() + u' ' +
                             QLatin1StringView(reason));
}

} // namespace

struct CommitGraph::Layer {
    // Where a chunk lies in the file; absent when the file has no such chunk.
    struct Chunk {
        qsizetype at = -1;
        qsizetype size = 0;
        bool present() const { return at >= 0; }
    };

    QByteArray bytes;
    // Commits in this layer and in the layers below it.
    std::uint32_t count = 0;
    // Stays 0 until the CommitGraph constructor stacks the layers; read() does not set it.
    std::uint32_t base = 0;
    // Row i of ids, data and generations describes the same commit, so one local index serves all
    // three.
    Chunk fanOut, ids, data, generations, overflow, edges, bases;

    // The id at a position of this layer.
    QByteArrayView idBytes(std::uint32_t local) const
    {
        // `local` must be below count. The view points into `bytes` and lives no longer than they
        // do.
        return QByteArrayView(bytes).sliced(ids.at + qsizetype(local) * qsizetype(ObjectID::size),
                                            qsizetype(ObjectID::size));
    }

    std::optional<std::uint32_t> find(const ObjectID& id) const
    {
        const std::uint8_t first = id.bytes()[0];
        // Fan-out entry b counts the ids whose first byte is at most b. For first byte 5, entries
        // 4 and 5 bound the search: if they hold 10 and 14, rows 10 to 13 are searched. First byte
        // 0 has no entry before it and starts at row 0.
        std::uint32_t lower = first ? graphUInt32(bytes, fanOut.at + 4 * (first - 1)) : 0;
        std::uint32_t upper = graphUInt32(bytes, fanOut.at + 4 * first);
        const QByteArrayView wanted = id.view();
        while (lower < upper) {
            // Halving the distance rather than the sum keeps the 32-bit arithmetic from
            // overflowing.
            const std::uint32_t middle = lower + (upper - lower) / 2;
            // memcmp compares bytes as unsigned, which is the order the ids are sorted in.
            const int order = std::memcmp(wanted.data(), idBytes(middle).data(), ObjectID::size);
            if (order == 0)
                return middle;
            if (order < 0)
                upper = middle;
            else
                lower = middle + 1;
        }
        return std::nullopt;
    }

    // Reads and checks one graph file; `chain` holds the trailing checksums
    // of the layers below it (none for a lone file), which its base list must
    // repeat.
    static std::expected<Layer, GitError> read(const QString& path, const QList<QByteArray>& chain)
    {
        const std::optional<QByteArray> read = readWholeFile(AT_FDCWD, QFile::encodeName(path), Link::follow);
        if (!read)
            return std::unexpected(graphDamaged(path, "cannot be read"));
        Layer layer;
        layer.bytes = *read;
        const QByteArray& bytes = layer.bytes;
        // The smallest size is 8 for the header, 12 for the closing contents entry and 20 for the
        // checksum, 40 in all, so the header bytes read below exist.
        if (bytes.size() < graphHeaderSize + 12 + graphChecksumSize || !bytes.startsWith("CGPH") || bytes[4] != 1)
            return std::unexpected(graphDamaged(path, "is not a version 1 commit-graph"));
        if (bytes[5] != 1)
            return std::unexpected(graphDamaged(path, "does not use SHA-1"));
        const qsizetype end = bytes.size() - graphChecksumSize;
        if (ObjectID::digest(QByteArrayView(bytes).first(end)).view() != QByteArrayView(bytes).sliced(end))
            return std::unexpected(graphDamaged(path, "fails its checksum"));
        // The header states how many layers lie below: 0 for a lone or bottom file, 2 for the
        // third in a chain. The cast keeps a count above 127 from turning negative.
        if (std::uint8_t(bytes[7]) != chain.size())
            return std::unexpected(graphDamaged(path, "has the wrong number of base graphs"));

        // The table of contents: an id and a start per chunk, then a zero id
        // whose start ends the last chunk.
        const int chunks = std::uint8_t(bytes[6]);
        // The contents take one entry more than there are chunks: 5 chunks need 8 + 12 * 6 = 80
        // bytes.
        if (graphHeaderSize + 12 * (chunks + 1) > end)
            return std::unexpected(graphDamaged(path, "is cut short"));
        for (int i = 0; i < chunks; ++i) {
            const qsizetype entry = graphHeaderSize + 12 * i;
            const std::uint64_t start = graphUInt64(bytes, entry + 4);
            // The start field of the following entry, 12 bytes on; for the last chunk that is the
            // closing entry.
            const std::uint64_t next = graphUInt64(bytes, entry + 16);
            // Compared as unsigned 64-bit values before the conversion to qsizetype, so a huge
            // start cannot pass as a negative one.
            if (start > next || next > std::uint64_t(end) || start < std::uint64_t(graphHeaderSize + 12 * (chunks + 1)))
                return std::unexpected(graphDamaged(path, "has a chunk out of range"));
            const Chunk chunk{qsizetype(start), qsizetype(next - start)};
            const QByteArrayView name = QByteArrayView(bytes).sliced(entry, 4);
            // A chunk with any other name is skipped, not refused.
            if (name == "OIDF")
                layer.fanOut = chunk;
            else if (name == "OIDL")
                layer.ids = chunk;
            else if (name == "CDAT")
                layer.data = chunk;
            else if (name == "GDA2")
                layer.generations = chunk;
            else if (name == "GDO2")
                layer.overflow = chunk;
            else if (name == "EDGE")
                layer.edges = chunk;
            else if (name == "BASE")
                layer.bases = chunk;
        }
        // An absent chunk has size 0, so the size test also catches a missing fan-out.
        if (layer.fanOut.size != graphFanOutSize || !layer.ids.present() || !layer.data.present())
            return std::unexpected(graphDamaged(path, "lacks a required chunk"));
        // Rising counts keep the bounds in find() in order and none of them above the last, which
        // is the layer's commit count.
        for (int i = 1; i < 256; ++i)
            if (graphUInt32(bytes, layer.fanOut.at + 4 * i) < graphUInt32(bytes, layer.fanOut.at + 4 * (i - 1)))
                return std::unexpected(graphDamaged(path, "has a fan-out out of order"));
        layer.count = graphUInt32(bytes, layer.fanOut.at + 4 * 255);
        const qsizetype count = layer.count;
        // Ties the row count to the chunk sizes, so a local index below count stays inside each of
        // these chunks. Absent overflow and edge chunks have size 0 and pass.
        if (layer.ids.size != count * qsizetype(ObjectID::size) || layer.data.size != count * graphCommitDataSize ||
            (layer.generations.present() && layer.generations.size != count * 4) || layer.overflow.size % 8 != 0 ||
            layer.edges.size % 4 != 0)
            return std::unexpected(graphDamaged(path, "has a chunk of the wrong size"));
        if (!chain.isEmpty()) {
            // The joined checksums run from the lowest layer up. A missing base chunk fails on its
            // size, before its start of -1 would be used.
            if (layer.bases.size != chain.size() * qsizetype(ObjectID::size) ||
                QByteArrayView(bytes).sliced(layer.bases.at, layer.bases.size) != chain.join())
                return std::unexpected(graphDamaged(path, "names other base graphs than its chain"));
        }
        return layer;
    }
};

// Takes the layers lowest first. Layers of 100, 20 and 5 commits get the bases 0, 100 and 120, and
// the graph a size of 125.
CommitGraph::CommitGraph(std::vector<Layer> layers) : m_layers(std::move(layers))
{
    std::uint32_t base = 0;
    m_correctedDates = true;
    for (Layer& layer : m_layers) {
        layer.base = base;
        base += layer.count;
        // One layer without the generation chunk turns corrected dates off for the whole graph.
        // Otherwise levels and dates, which are not comparable, would be mixed.
        m_correctedDates = m_correctedDates && layer.generations.present();
    }
    m_size = base;
}

CommitGraph::~CommitGraph() = default;

// A null pointer means there is no graph to use, an error that there is one but it cannot be
// relied on. A lone file takes precedence over a chain.
std::expected<std::unique_ptr<CommitGraph>, GitError> CommitGraph::open(const QString& objectsFolder)
{
    const QString single = objectsFolder + QStringLiteral("/info/commit-graph");
    std::vector<Layer> layers;
    if (QFileInfo::exists(single)) {
        auto layer = Layer::read(single, {});
        if (!layer)
            return std::unexpected(layer.error());
        layers.push_back(std::move(*layer));
        return std::unique_ptr<CommitGraph>(new CommitGraph(std::move(layers)));
    }
    const QString folder = objectsFolder + QStringLiteral("/info/commit-graphs/");
    const std::optional<QByteArray> chainFile =
        readWholeFile(AT_FDCWD, QFile::encodeName(folder + QStringLiteral("commit-graph-chain")), Link::follow);
    if (!chainFile)
        return nullptr;
    QList<QByteArray> checksums;
    for (const QByteArray& line : chainFile->split('\n')) {
        if (line.isEmpty())
            continue;
        const auto checksum = ObjectID::fromHex(QByteArrayView(line));
        if (!checksum)
            return std::unexpected(graphDamaged(folder + QStringLiteral("commit-graph-chain"), "names no graph"));
        const QString path = folder + QStringLiteral("graph-") + QString::fromLatin1(line) + QStringLiteral(".graph");
        // `checksums` holds the layers read so far, so lines must be taken in the file's order,
        // lowest first.
        auto layer = Layer::read(path, checksums);
        if (!layer)
            return std::unexpected(layer.error());
        // read() has matched this checksum to the content; here it is matched to the id in the
        // chain file.
        if (QByteArrayView(layer->bytes).last(graphChecksumSize) != checksum->view())
            return std::unexpected(graphDamaged(path, "differs from its name"));
        checksums.append(checksum->view().toByteArray());
        layers.push_back(std::move(*layer));
    }
    if (layers.empty())
        return nullptr;
    return std::unique_ptr<CommitGraph>(new CommitGraph(std::move(layers)));
}

std::optional<std::pair<const CommitGraph::Layer*, std::uint32_t>> CommitGraph::locate(std::uint32_t position) const
{
    // The first test keeps the subtraction from wrapping below zero. With bases 0, 100 and 120,
    // position 110 falls in the second layer at local index 10.
    for (const Layer& layer : m_layers)
        if (position >= layer.base && position - layer.base < layer.count)
            return std::pair{&layer, position - layer.base};
    return std::nullopt;
}

std::optional<ObjectID> CommitGraph::idAt(std::uint32_t position) const
{
    const auto found = locate(position);
    if (!found)
        return std::nullopt;
    return ObjectID::fromRaw(found->first->idBytes(found->second));
}

std::optional<std::pair<const CommitGraph::Layer*, std::uint32_t>> CommitGraph::find(const ObjectID& id) const
{
    // The newest layer first: it is where recent commits are.
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer)
        if (const auto local = layer->find(id))
            return std::pair{&*layer, *local};
    return std::nullopt;
}

// The list starts with `from` itself and is empty when the graph lacks it. It ends at a root
// commit, at `limit`, or at a parent position outside the graph.
QList<ObjectID> CommitGraph::firstParents(const ObjectID& from, qsizetype limit) const
{
    QList<ObjectID> chain;
    // Parents are stored as positions, so each step is a look at the next
    // entry rather than a search.
    for (auto at = find(from); at && chain.size() < limit;) {
        const auto [layer, local] = *at;
        chain.append(*ObjectID::fromRaw(layer->idBytes(local)));
        const std::uint32_t first = graphUInt32(layer->bytes, layer->data.at + qsizetype(local) * graphCommitDataSize +
                                                                  qsizetype(ObjectID::size));
        if (first == graphNoParent)
            break;
        at = locate(first);
    }
    return chain;
}

std::optional<std::uint32_t> CommitGraph::position(const ObjectID& id) const
{
    const auto found = find(id);
    if (!found)
        return std::nullopt;
    return found->first->base + found->second;
}

// Gives nothing both for an id the graph lacks and for a row that entry() refuses.
std::optional<CommitGraph::Commit> CommitGraph::commit(const ObjectID& id) const
{
    const auto at = position(id);
    const auto stored = at ? entry(*at) : std::nullopt;
    if (!stored)
        return std::nullopt;
    Commit commit{{}, stored->committed, stored->generation};
    // idAt() has a value here, because entry() lets through only parent positions below m_size.
    for (const std::uint32_t parent : stored->parents)
        commit.parents.append(*idAt(parent));
    return commit;
}

// Decodes one row of the data chunk. A parent, edge or overflow index out of range refuses the
// whole entry rather than yielding part of it.
std::optional<CommitGraph::Entry> CommitGraph::entry(std::uint32_t position) const
{
    const auto found = locate(position);
    if (!found)
        return std::nullopt;
    const auto [layer, local] = *found;
    const QByteArray& bytes = layer->bytes;
    const qsizetype at = layer->data.at + qsizetype(local) * graphCommitDataSize + qsizetype(ObjectID::size);
    Entry entry;
    const auto addParent = [&](std::uint32_t parent) {
        if (parent >= m_size)
            return false;
        entry.parents.append(parent);
        return true;
    };
    const std::uint32_t first = graphUInt32(bytes, at);
    const std::uint32_t second = graphUInt32(bytes, at + 4);
    if (first != graphNoParent && !addParent(first))
        return std::nullopt;
    // Tested before the no-parent mark, whose high bit is clear, so the two cannot be confused. A
    // slot of 0x80000003 starts at edge 3.
    if (second & graphHighBit) {
        // An octopus: the parents after the first are listed in the edge
        // chunk, the last one marked by its high bit.
        for (qsizetype edge = second & ~graphHighBit;; ++edge) {
            // Checked on each round, so a list without an end mark stops at the end of the chunk.
            if (edge >= layer->edges.size / 4)
                return std::nullopt;
            const std::uint32_t value = graphUInt32(bytes, layer->edges.at + 4 * edge);
            if (!addParent(value & ~graphHighBit))
                return std::nullopt;
            if (value & graphHighBit)
                break;
        }
    } else if (second != graphNoParent && !addParent(second)) {
        return std::nullopt;
    }
    const std::uint32_t levelAndHighDate = graphUInt32(bytes, at + 8);
    // The low two bits of the word are bits 32 and 33 of the date, the rest is the level: a word
    // of 21 gives level 5 and adds 2^32 to the low date.
    entry.committed = qint64(std::uint64_t(levelAndHighDate & 3) << 32 | graphUInt32(bytes, at + 12));
    entry.generation = levelAndHighDate >> 2;
    if (m_correctedDates) {
        std::uint64_t offset = graphUInt32(bytes, layer->generations.at + 4 * qsizetype(local));
        // An offset too large for 31 bits is kept as 64 bits in the overflow chunk, and the row
        // holds its slot there.
        if (offset & graphHighBit) {
            const qsizetype slot = qsizetype(offset & ~graphHighBit);
            if (slot >= layer->overflow.size / 8)
                return std::nullopt;
            offset = graphUInt64(bytes, layer->overflow.at + 8 * slot);
        }
        // Replaces the level with the corrected date: a commit date of 1000 and an offset of 5
        // give 1005.
        entry.generation = std::uint64_t(entry.committed) + offset;
    }
    return entry;
}
