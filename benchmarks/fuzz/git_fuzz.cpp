// libFuzzer target over the repository reader's parsers of stored data. The
// first byte of an input picks the reader, the rest is its input:
//   0  a delta: two bytes (little-endian) give the base's length, then the
//      base, then the delta;
//   1  a tree's content;
//   2  a pack index, looked up by its own ids and a few others;
//   3  a pack with its index: four bytes (big-endian) give the index's
//      length, then the index, then the pack; both are written into a
//      throwaway repository and every object the index names is read through
//      `GitRepository::object` (so REF_DELTA bases go through the lookup too);
//   4  a loose object file (zlib stream of header and content).
// Fuzzed by run-git-fuzz beside this file; the tests replay its corpus.

#include "git/git_delta.h"
#include "git/git_repository.h"
#include "git/git_tree_entry.h"
#include "git/loose_object.h"
#include "git/pack_index.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uint64_t bigPack = std::uint64_t(1) << 40;
// Reading more objects per input finds little more and slows every run.
constexpr std::uint32_t objectsPerInput = 64;

void delta(QByteArrayView input)
{
    if (input.size() < 2)
        return;
    const qsizetype baseLength = std::min<qsizetype>(
        qsizetype(std::uint8_t(input[0])) | qsizetype(std::uint8_t(input[1])) << 8, input.size() - 2);
    (void)GitDelta::apply(input.sliced(2 + baseLength), input.sliced(2, baseLength));
}

void tree(QByteArrayView input)
{
    (void)GitTreeEntry::parseTree(ObjectID(), input);
}

// The id at a sorted position of an index, read straight from its table.
std::optional<ObjectID> idAt(QByteArrayView index, std::uint32_t position)
{
    const qsizetype at = 1032 + 20 * qsizetype(position);
    if (at + 20 > index.size())
        return std::nullopt;
    return ObjectID::fromRaw(index.sliced(at, 20));
}

void packIndex(QByteArrayView input)
{
    const auto index = PackIndex::create(input, QStringLiteral("fuzz.idx"));
    if (!index)
        return;
    const std::uint32_t count = std::min(index->count(), objectsPerInput);
    for (std::uint32_t position = 0; position < count; ++position) {
        (void)index->offset(position, bigPack);
        if (const auto id = idAt(input, position))
            (void)index->find(*id, bigPack);
    }
    ObjectID::Bytes edge;
    edge.fill(0);
    (void)index->find(ObjectID(edge), bigPack);
    edge.fill(0xff);
    (void)index->find(ObjectID(edge), bigPack);
}

// A repository folder made once per process, whose only pack is rewritten
// for every input, and removed as the process ends. The folder is the
// object's own: a function run at exit that read a static string found it
// destroyed already, and wrote over the freed heap.
class FuzzRepository {
public:
    FuzzRepository()
    {
        QByteArray pattern = QDir::tempPath().toUtf8() + "/git-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = QString::fromUtf8(pattern);
        QDir().mkpath(m_root + QStringLiteral("/.git/objects/pack"));
        QDir().mkpath(m_root + QStringLiteral("/.git/refs/heads"));
        QFile head(m_root + QStringLiteral("/.git/HEAD"));
        if (!head.open(QIODevice::WriteOnly) || head.write("ref: refs/heads/main\n") < 0)
            std::abort();
    }
    ~FuzzRepository() { QDir(m_root).removeRecursively(); }
    FuzzRepository(const FuzzRepository&) = delete;
    FuzzRepository& operator=(const FuzzRepository&) = delete;

    const QString& root() const { return m_root; }

private:
    QString m_root;
};

const QString& repositoryFolder()
{
    static const FuzzRepository repository;
    return repository.root();
}

void writeWhole(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), bytes.size()) < 0)
        std::abort();
}

void pack(QByteArrayView input)
{
    if (input.size() < 4)
        return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    const qsizetype indexLength = std::min<qsizetype>(
        qsizetype(bytes[0]) << 24 | qsizetype(bytes[1]) << 16 | qsizetype(bytes[2]) << 8 | bytes[3], input.size() - 4);
    const QByteArrayView index = input.sliced(4, indexLength);
    const QString stem = repositoryFolder() + QStringLiteral("/.git/objects/pack/pack-fuzz");
    writeWhole(stem + QStringLiteral(".idx"), index);
    writeWhole(stem + QStringLiteral(".pack"), input.sliced(4 + indexLength));

    auto repository = GitRepository::open(repositoryFolder());
    if (!repository)
        std::abort();
    const auto parsed = PackIndex::create(index, QStringLiteral("fuzz.idx"));
    if (!parsed)
        return;
    const std::uint32_t count = std::min(parsed->count(), objectsPerInput);
    for (std::uint32_t position = 0; position < count; ++position)
        if (const auto id = idAt(index, position))
            (void)(*repository)->object(*id);
}

void looseObject(QByteArrayView input)
{
    const auto inflated = LooseObject::inflate(input);
    if (inflated)
        (void)LooseObject::parse(*inflated, ObjectID());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 5) {
    case 0:
        delta(input);
        break;
    case 1:
        tree(input);
        break;
    case 2:
        packIndex(input);
        break;
    case 3:
        pack(input);
        break;
    default:
        looseObject(input);
        break;
    }
    return 0;
}
