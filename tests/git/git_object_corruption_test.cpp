#include "git/git_delta.h"
#include "git/git_repository.h"
#include "git/loose_object.h"
#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QByteArray zlib(const QByteArray& data)
{
    return qCompress(data).sliced(4); // Qt prefixes the stream with its length
}

ObjectID edgeID(char first, char last = 0)
{
    ObjectID::Bytes bytes{};
    bytes[0] = std::uint8_t(first);
    bytes[19] = std::uint8_t(last);
    return ObjectID(bytes);
}

QByteArray bigEndian(std::uint32_t value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// An entry header: type, then the size in 4 + 7·n bits.
QByteArray entryHeader(int type, std::uint64_t size)
{
    QByteArray header;
    std::uint8_t first = std::uint8_t(type << 4 | (size & 0x0f));
    size >>= 4;
    header.append(char(first | (size ? 0x80 : 0)));
    while (size) {
        const std::uint8_t byte = size & 0x7f;
        size >>= 7;
        header.append(char(byte | (size ? 0x80 : 0)));
    }
    return header;
}

QByteArray ofsDistance(std::uint64_t distance)
{
    QByteArray bytes(1, char(distance & 0x7f));
    while (distance >>= 7) {
        --distance;
        bytes.prepend(char(0x80 | (distance & 0x7f)));
    }
    return bytes;
}

// A delta that inserts `insert` after copying the whole of a base of `baseSize`.
QByteArray appendingDelta(qsizetype baseSize, const QByteArray& insert)
{
    const auto size = [](std::uint64_t value) {
        QByteArray bytes;
        do {
            const std::uint8_t byte = value & 0x7f;
            value >>= 7;
            bytes.append(char(byte | (value ? 0x80 : 0)));
        } while (value);
        return bytes;
    };
    QByteArray delta = size(baseSize) + size(baseSize + insert.size());
    if (baseSize)
        delta += QByteArray(1, char(0x90)) + char(baseSize);
    return delta + char(insert.size()) + insert;
}

// Writes a pack and a version-2 index made by hand, so damaged layouts can be
// built that git itself would refuse to write.
struct PackBuilder {
    QByteArray pack = QByteArray("PACK") + bigEndian(2) + bigEndian(0);
    std::map<ObjectID, std::uint64_t> offsets;

    std::uint64_t add(const ObjectID& id, const QByteArray& entry)
    {
        const std::uint64_t offset = pack.size();
        offsets[id] = offset;
        pack += entry;
        return offset;
    }
    std::uint64_t addObject(const ObjectID& id, int type, const QByteArray& content)
    {
        return add(id, entryHeader(type, content.size()) + zlib(content));
    }

    QByteArray index() const
    {
        QByteArray index = QByteArray("\xfftOc", 4) + bigEndian(2);
        for (int byte = 0; byte < 256; ++byte)
            index += bigEndian(std::uint32_t(std::count_if(
                offsets.begin(), offsets.end(), [&](const auto& entry) { return entry.first.bytes()[0] <= byte; })));
        for (const auto& entry : offsets)
            index += entry.first.view().toByteArray();
        index += QByteArray(4 * offsets.size(), '\0');
        for (const auto& entry : offsets)
            index += bigEndian(std::uint32_t(entry.second));
        return index + QByteArray(40, '\0');
    }
};

class Repository {
public:
    Repository() { QDir(m_dir.path()).mkpath(QStringLiteral(".git/objects/pack")); }

    QString path(const QString& relative) const { return m_dir.filePath(QStringLiteral(".git/") + relative); }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeLoose(const ObjectID& id, const QByteArray& fileBytes) const
    {
        write(QStringLiteral("objects/") + id.hex().first(2) + u'/' + id.hex().sliced(2), fileBytes);
    }
    void writePack(const QString& stem, const QByteArray& pack, const QByteArray& index) const
    {
        write(QStringLiteral("objects/pack/") + stem + QStringLiteral(".pack"), pack);
        write(QStringLiteral("objects/pack/") + stem + QStringLiteral(".idx"), index);
    }
    std::unique_ptr<GitRepository> open() const
    {
        auto repository = GitRepository::open(m_dir.path());
        EXPECT_TRUE(repository.has_value());
        return repository ? std::move(*repository) : nullptr;
    }
    // Read through a repository opened for this read alone.
    std::expected<GitObject, GitError> object(const ObjectID& id) const { return open()->object(id); }

private:
    QTemporaryDir m_dir;
};

const ObjectID target = edgeID('\x42');
const GitObject hello{GitObjectKind::blob, "hello"};

struct DamageCase {
    std::string name;
    std::function<void(const Repository&)> build;
    // Empty: the object reads as `hello`; "missing": missingObject; otherwise
    // the corrupt detail, said of `target`.
    QString outcome;
};

void writeSinglePack(const Repository& repository, const std::function<void(PackBuilder&)>& fill,
                     const std::function<void(QByteArray& pack, QByteArray& index)>& damage = {})
{
    PackBuilder builder;
    fill(builder);
    // A pack ends with the checksum of what comes before.
    QByteArray pack = builder.pack + ObjectID::digest(builder.pack).view().toByteArray();
    QByteArray index = builder.index();
    if (damage)
        damage(pack, index);
    repository.writePack(QStringLiteral("pack-test"), pack, index);
}

const DamageCase damageCases[] = {
    {"LooseObjectReads", [](const Repository& r) { r.writeLoose(target, zlib("blob 5\0hello"_qba)); }, {}},
    {"LooseHeaderLengthIsNotChecked", [](const Repository& r) { r.writeLoose(target, zlib("blob 9\0hello"_qba)); }, {}},
    {"LooseStreamWithoutChecksum",
     [](const Repository& r) { r.writeLoose(target, zlib("blob 5\0hello"_qba).chopped(4)); },
     "truncated zlib stream"},
    {"LooseWithWrongChecksum",
     [](const Repository& r) {
         QByteArray bytes = zlib("blob 5\0hello"_qba);
         bytes[bytes.size() - 1] = char(bytes.back() ^ 1);
         r.writeLoose(target, bytes);
     },
     "inflate: incorrect data check"},
    {"LooseWithWrongZlibHeader",
     [](const Repository& r) {
         QByteArray bytes = zlib("blob 5\0hello"_qba);
         bytes[1] = char(bytes[1] ^ 1);
         r.writeLoose(target, bytes);
     },
     "inflate: incorrect header check"},
    {"LooseOfTwoBytes", [](const Repository& r) { r.writeLoose(target, "x\x9c"); }, "empty zlib stream"},
    {"LooseTruncated", [](const Repository& r) { r.writeLoose(target, zlib(QByteArray(3000, 'a') + "blob").first(8)); },
     "truncated zlib stream"},
    {"LooseWithReservedBlockType",
     [](const Repository& r) {
         QByteArray bytes = zlib("blob 5\0hello"_qba);
         bytes[2] = char(0xff);
         r.writeLoose(target, bytes);
     },
     "inflate: invalid block type"},
    {"LooseWithoutNul", [](const Repository& r) { r.writeLoose(target, zlib("blob 5 hello")); }, "no header"},
    {"LooseWithUnknownType", [](const Repository& r) { r.writeLoose(target, zlib("blobs 5\0hello"_qba)); },
     "type blobs"},
    {"PackedObjectReads",
     [](const Repository& r) { writeSinglePack(r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); }); },
     {}},
    {"PackedCopyWinsOverADamagedLooseOne",
     [](const Repository& r) {
         r.writeLoose(target, "x\x9c");
         writeSinglePack(r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); });
     },
     {}},
    {"LooseCopyServesWhenThePackedOneIsDamaged",
     [](const Repository& r) {
         r.writeLoose(target, zlib("blob 5\0hello"_qba));
         writeSinglePack(r, [](PackBuilder& b) { b.addObject(target, 5, "hello"); });
     },
     {}},
    {"PackChecksumIsNotVerified",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray& pack, QByteArray&) { pack.replace(pack.size() - 20, 20, QByteArray(20, '\x55')); });
     },
     {}},
    {"EntryLongerThanItsHeaderSays",
     [](const Repository& r) { writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(3, 4) + zlib("hello")); }); },
     "inflated size differs from the recorded size"},
    {"EntryShorterThanItsHeaderSays",
     [](const Repository& r) { writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(3, 6) + zlib("hello")); }); },
     "inflated size differs from the recorded size"},
    {"EntryWithWrongChecksum",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             // The stream's last byte, just before the pack's checksum.
             [](QByteArray& pack, QByteArray&) { pack[pack.size() - 21] = char(pack[pack.size() - 21] ^ 1); });
     },
     "inflate: incorrect data check"},
    {"IndexVersionOneIsSkipped",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) { index = index.sliced(8); });
     },
     "missing"},
    {"IndexCutShortIsSkipped",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) { index.chop(30); });
     },
     "missing"},
    {"PackWithoutSignatureIsSkipped",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray& pack, QByteArray&) { pack[0] = 'J'; });
     },
     "missing"},
    {"OtherPacksServeWhenOneIsSkipped",
     [](const Repository& r) {
         r.writePack(QStringLiteral("pack-bad"), "PACK", "not an index");
         writeSinglePack(r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); });
     },
     {}},
    {"FanOutBeyondCount",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) { index.replace(8 + 4 * 0x42, 4, bigEndian(7)); });
     },
     "pack index fan-out"},
    {"OffsetPastTheEnd",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray& pack, QByteArray& index) {
                 index.replace(1032 + 24, 4, bigEndian(std::uint32_t(pack.size())));
             });
     },
     "pack offset out of range"},
    {"OffsetIntoThePackChecksum",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray& pack, QByteArray& index) {
                 index.replace(1032 + 24, 4, bigEndian(std::uint32_t(pack.size() - 20)));
             });
     },
     "pack offset out of range"},
    {"LargeOffsetTableIsFollowed",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) {
                 index.replace(1032 + 24, 4, bigEndian(0x80000000u));
                 index.insert(1032 + 28, QByteArray(bigEndian(0) + bigEndian(12)));
             });
     },
     {}},
    {"LargeOffsetPastItsTable",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) { index.replace(1032 + 24, 4, bigEndian(0x80000009u)); });
     },
     "read past the end of a pack index"},
    {"EntryOfTypeFive",
     [](const Repository& r) { writeSinglePack(r, [](PackBuilder& b) { b.addObject(target, 5, "hello"); }); },
     "pack entry of type 5"},
    {"EntrySizeOverNineBytes",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) { b.add(target, QByteArray(10, char(0xb0)) + zlib("hello")); });
     },
     "pack entry size"},
    {"EntryCutAfterItsHeader",
     [](const Repository& r) { writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(3, 5)); }); },
     "pack entry cut short"},
    {"EntryHeaderPastTheEnd",
     [](const Repository& r) { writeSinglePack(r, [](PackBuilder& b) { b.add(target, "\xb5"); }); },
     "read past the end of a pack"},
    {"OffsetDistanceOfZero",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(6, 9) + ofsDistance(0) + zlib("x")); });
     },
     "delta base out of range"},
    {"OffsetDistanceBeforeTheFirstEntry",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(6, 9) + ofsDistance(1) + zlib("x")); });
     },
     "delta base out of range"},
    {"OffsetDistanceOverNineBytes",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(6, 9) + QByteArray(10, '\x81')); });
     },
     "delta base distance"},
    {"RefDeltaCutShort",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(7, 9) + QByteArray(20, '\x01')); });
     },
     "ref delta"},
    {"RefDeltaBaseIsItself",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) {
             b.add(target, entryHeader(7, 7) + target.view().toByteArray() + zlib(appendingDelta(5, "!!")));
         });
     },
     "delta chain too deep"},
    {"RefDeltasNamingEachOther",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) {
             const QByteArray delta = zlib(appendingDelta(5, "!!"));
             b.add(target, entryHeader(7, 7) + edgeID('\x43').view().toByteArray() + delta);
             b.add(edgeID('\x43'), entryHeader(7, 7) + target.view().toByteArray() + delta);
         });
     },
     "delta chain too deep"},
    {"RefDeltaOverLooseBase",
     [](const Repository& r) {
         r.writeLoose(edgeID('\x01'), zlib("blob 3\0hel"_qba));
         writeSinglePack(r, [](PackBuilder& b) {
             const QByteArray delta = appendingDelta(3, "lo");
             b.add(target, entryHeader(7, delta.size()) + edgeID('\x01').view().toByteArray() + zlib(delta));
         });
     },
     {}},
    {"RefDeltaWithMissingBase",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) {
             const QByteArray delta = appendingDelta(3, "lo");
             b.add(target, entryHeader(7, delta.size()) + edgeID('\x01').view().toByteArray() + zlib(delta));
         });
     },
     "missing 0100000"},
    {"DeltaCopyBeyondItsBase",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) {
             const auto base = b.addObject(edgeID('\x01'), 3, "hel");
             const QByteArray delta = QByteArray("\x03\x05\x90\x05", 4);
             const auto offset = b.pack.size();
             b.add(target, entryHeader(6, delta.size()) + ofsDistance(offset - base) + zlib(delta));
         });
     },
     "delta copy out of range"},
};

class DamagedObjects : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedObjects, ReadOrFailWithTheirReason)
{
    Repository repository;
    GetParam().build(repository);
    const auto object = repository.object(target);
    const QString& outcome = GetParam().outcome;
    if (outcome.isEmpty()) {
        ASSERT_TRUE(object.has_value()) << object.error().message().toStdString();
        EXPECT_EQ(*object, hello);
    } else if (outcome.startsWith(QStringLiteral("missing"))) {
        ASSERT_FALSE(object.has_value());
        EXPECT_EQ(object.error().kind(), GitError::Kind::missingObject);
        if (outcome.size() > 8) {
            EXPECT_EQ(object.error().object()->shortHex(), outcome.sliced(8));
        }
    } else {
        ASSERT_FALSE(object.has_value());
        EXPECT_EQ(object.error(), GitError::corrupt(target, outcome)) << object.error().message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(GitObjects, DamagedObjects, testing::ValuesIn(damageCases), CaseName());

enum class DeltaKind { offset, reference };

// A chain of delta entries of one kind over one blob, each adding a character.
void writeDeltaChain(const Repository& repository, int deltas, DeltaKind kind)
{
    writeSinglePack(repository, [&](PackBuilder& b) {
        QByteArray content = "h";
        ObjectID previousID = edgeID('\x01');
        std::uint64_t previous = b.addObject(previousID, 3, content);
        for (int step = 0; step < deltas; ++step) {
            const QByteArray delta = appendingDelta(content.size(), "x");
            content += 'x';
            const std::uint64_t offset = b.pack.size();
            const ObjectID id = step + 1 == deltas ? target : edgeID('\x02', char(step));
            const QByteArray base = kind == DeltaKind::offset
                                        ? entryHeader(6, delta.size()) + ofsDistance(offset - previous)
                                        : entryHeader(7, delta.size()) + previousID.view().toByteArray();
            previous = b.add(id, base + zlib(delta));
            previousID = id;
        }
    });
}

const DeltaKind deltaKinds[] = {DeltaKind::offset, DeltaKind::reference};

TEST(GitObjects, DeltaChainsStopBelowDepth64)
{
    for (const DeltaKind kind : deltaKinds) {
        Repository sixtyThree;
        writeDeltaChain(sixtyThree, 63, kind);
        const auto object = sixtyThree.object(target);
        ASSERT_TRUE(object.has_value()) << object.error().message().toStdString();
        EXPECT_EQ(object->content, "h" + QByteArray(63, 'x'));

        Repository sixtyFour;
        writeDeltaChain(sixtyFour, 64, kind);
        EXPECT_EQ(sixtyFour.object(target).error(), GitError::corrupt(target, QStringLiteral("delta chain too deep")));
    }
}

// One repository reads a shorter chain of the pack first, so the bases of the
// longer chain are remembered; they must not let it resolve past the limit.
TEST(GitObjects, RememberedDeltaBasesKeepTheDepthLimit)
{
    for (const DeltaKind kind : deltaKinds) {
        Repository sixtyFour;
        writeDeltaChain(sixtyFour, 64, kind);
        const auto repository = sixtyFour.open();
        const auto middle = repository->object(edgeID('\x02', char(40)));
        ASSERT_TRUE(middle.has_value()) << middle.error().message().toStdString();
        EXPECT_EQ(middle->content, "h" + QByteArray(41, 'x'));
        EXPECT_EQ(repository->object(target).error(), GitError::corrupt(target, QStringLiteral("delta chain too deep")));
    }
}

struct DeltaCase {
    std::string name;
    QByteArray delta;
    QByteArray base;
    // Empty: `result` is expected.
    QString error;
    QByteArray result;
};

const QByteArray bigBase = [] {
    QByteArray base(70000, 'b');
    base[0] = 'a';
    return base;
}();

const DeltaCase deltaCases[] = {
    {"CopyAndInsert", "\x05\x05\x91\x01\x03\x02!!", "hello", {}, "ell!!"},
    {"SizeByteZeroCopies64KiB", QByteArray("\xf0\xa2\x04\x80\x80\x04\x90\x00", 8), bigBase, {}, bigBase.first(65536)},
    {"NoParameterBytesCopies64KiB", QByteArray("\xf0\xa2\x04\x80\x80\x04\x80", 7), bigBase, {}, bigBase.first(65536)},
    {"ResultShorterThanAnnounced",
     "\x05\x0a\x90\x05\x04"
     "abcd",
     "hello",
     "delta result size",
     {}},
    {"ResultLongerThanAnnounced", "\x05\x03\x90\x05", "hello", "delta result size", {}},
    {"BaseSizeDiffers", "\x04\x05\x90\x05", "hello", "delta base size", {}},
    {"CopyBeyondBase", "\x05\x05\x91\x01\x05", "hello", "delta copy out of range", {}},
    {"CopyParametersCutOff", "\x05\x05\x91\x01", "hello", "delta cut short", {}},
    {"InsertBeyondDelta", "\x05\x05\x05hel", "hello", "delta insert out of range", {}},
    {"OpcodeZero", QByteArray("\x05\x05\x00", 3), "hello", "delta opcode 0", {}},
    {"SizeOverNineBytes", QByteArray(10, '\x80') + '\x01', "hello", "delta size", {}},
};

class DeltaApplication : public testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaApplication, FollowsInstructionsWithinBounds)
{
    const auto result = GitDelta::apply(GetParam().delta, GetParam().base);
    if (GetParam().error.isEmpty()) {
        ASSERT_TRUE(result.has_value()) << result.error().message().toStdString();
        EXPECT_EQ(*result, GetParam().result);
    } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), GitError::corrupt(GetParam().error));
    }
}

INSTANTIATE_TEST_SUITE_P(GitObjects, DeltaApplication, testing::ValuesIn(deltaCases), CaseName());

// With its size known, a stream decodes whole at once; the bytes are those
// put in, and a size other than the stream's is damage.
TEST(GitObjects, InflatesWholeStreamsOfTheirRecordedSize)
{
    QByteArray noise(1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + i / 13) % 251);
    for (const QByteArray& content : {QByteArray(), QByteArray("a"), noise, QByteArray(100000, 'z')}) {
        // Qt compresses nothing to no stream at all.
        const QByteArray compressed = content.isEmpty() ? QByteArray::fromHex("789c030000000001") : zlib(content);
        const QByteArray stream = compressed + "trailing bytes of the next entry";
        const auto inflated = LooseObject::inflate(stream, content.size());
        ASSERT_TRUE(inflated.has_value()) << content.size();
        EXPECT_EQ(*inflated, content) << content.size();
        EXPECT_EQ(LooseObject::inflate(stream), content) << content.size();
        for (const qsizetype size : {content.size() + 50, content.size() - 1}) {
            if (size < 0)
                continue;
            EXPECT_EQ(LooseObject::inflate(stream, size).error(),
                      GitError::corrupt(QStringLiteral("inflated size differs from the recorded size")))
                << content.size() << " in " << size;
        }
    }
}

} // namespace
