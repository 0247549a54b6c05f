/*
 * Reads objects from damaged or unusual storage and checks that each one comes back whole or fails
 * with its exact reason. Some storage is assembled byte by byte: PackBuilder makes a pack and its
 * index, Repository puts them on disk, and the object `target` is read through a newly opened
 * GitRepository. Other cases alter a repository written by git and use git's own verdict as the
 * measure. The remaining tests call GitDelta::apply and LooseObject::inflate directly.
 */
#include "git/git_delta.h"
#include "git/git_repository.h"
#include "git/loose_object.h"
#include "support/case_name.h"
#include "support/git_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// The result ends in the stream's four-byte checksum, which several cases cut off or alter. Needs
// at least one byte of data, as Qt makes no stream for empty input.
QByteArray zlib(const QByteArray& data)
{
    return qCompress(data).sliced(4); // Qt prefixes the stream with its length
}

// Sets the first and last byte and leaves the rest zero: edgeID('\x02', 5) is 0200…05. The first
// byte decides the slot in an index's fan-out table, the last tells apart IDs that share a slot.
ObjectID edgeID(char first, char last = 0)
{
    ObjectID::Bytes bytes{};
    bytes[0] = std::uint8_t(first);
    bytes[19] = std::uint8_t(last);
    return ObjectID(bytes);
}

// Packs and their indexes keep numbers with the highest byte first on every machine: 0x42 becomes
// 00 00 00 42.
QByteArray bigEndian(std::uint32_t value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// An entry header: type, then the size in 4 + 7·n bits.
QByteArray entryHeader(int type, std::uint64_t size)
{
    // The lowest four bits of the size share a byte with the type, the others follow in groups of
    // seven, and 0x80 marks that more come. A blob, type 3, of size 5 gives 0x35; of size 20 it
    // gives 0xB4 0x01.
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

// Encodes how far back an offset delta's base lies, highest group first, unlike the sizes. 127 is
// the single byte 0x7F and 128 is 0x80 0x00.
QByteArray ofsDistance(std::uint64_t distance)
{
    QByteArray bytes(1, char(distance & 0x7f));
    while (distance >>= 7) {
        // Each further byte implies one more, so that no distance has two spellings. Without this
        // step 128 would come out as 0x81 0x00, which a reader takes for 256.
        --distance;
        bytes.prepend(char(0x80 | (distance & 0x7f)));
    }
    return bytes;
}

// A delta that inserts `insert` after copying the whole of a base of `baseSize`.
QByteArray appendingDelta(qsizetype baseSize, const QByteArray& insert)
{
    // Sizes inside a delta come lowest seven bits first. The loop runs at least once, so a size of
    // 0 still gives its one byte.
    const auto size = [](std::uint64_t value) {
        QByteArray bytes;
        do {
            const std::uint8_t byte = value & 0x7f;
            value >>= 7;
            bytes.append(char(byte | (value ? 0x80 : 0)));
        } while (value);
        return bytes;
    };
    // For a base of 5 and "!!" the delta is 05 07 90 05 02 followed by "!!", seven bytes in all:
    // both sizes, a copy and an insert.
    QByteArray delta = size(baseSize) + size(baseSize + insert.size());
    // 0x90 is a copy with a single size byte and no offset, so it starts at 0. One byte limits the
    // base to 255 bytes, and an empty base gets no copy at all because a size of 0 would mean 64
    // KiB.
    if (baseSize)
        delta += QByteArray(1, char(0x90)) + char(baseSize);
    // An insert is its length followed by the bytes. The length has to be from 1 to 127: 0 is no
    // valid instruction, and from 128 on the byte would be read as a copy.
    return delta + char(insert.size()) + insert;
}

// Writes a pack and a version-2 index made by hand, so damaged layouts can be
// built that git itself would refuse to write.
struct PackBuilder {
    // Signature, version and object count take 12 bytes, so the first entry starts at offset 12.
    // The count stays 0 whatever is added.
    QByteArray pack = QByteArray("PACK") + bigEndian(2) + bigEndian(0);
    // The index tables are all written by walking this map, so position n means the same object in
    // each of them.
    std::map<ObjectID, std::uint64_t> offsets;

    // Takes the entry's bytes as they are, which lets a case store a broken one. The offset
    // returned is what a later offset delta measures its distance from. Adding an ID again moves
    // it to the new entry.
    std::uint64_t add(const ObjectID& id, const QByteArray& entry)
    {
        const std::uint64_t offset = pack.size();
        offsets[id] = offset;
        pack += entry;
        return offset;
    }
    // The header records the size before compression. The type is not checked, so a case can ask
    // for one that no object has.
    std::uint64_t addObject(const ObjectID& id, int type, const QByteArray& content)
    {
        return add(id, entryHeader(type, content.size()) + zlib(content));
    }

    // Describes the pack as it stands, so it is called after the last entry is added. For n
    // entries, 8 bytes of header and 1024 of fan-out put the IDs at 1032; then come 4n bytes of
    // CRC, 4n of offsets and 40 of checksums. With a single entry its offset is at 1032 + 24 =
    // 1056, where the cases below write.
    QByteArray index() const
    {
        QByteArray index = QByteArray("\xfftOc", 4) + bigEndian(2);
        // Slot b counts the IDs whose first byte is at most b, so the last slot is the number of
        // objects. With `target` alone, slots up to 0x41 hold 0 and those from 0x42 on hold 1.
        for (int byte = 0; byte < 256; ++byte)
            index += bigEndian(std::uint32_t(std::count_if(
                offsets.begin(), offsets.end(), [&](const auto& entry) { return entry.first.bytes()[0] <= byte; })));
        for (const auto& entry : offsets)
            index += entry.first.view().toByteArray();
        // Each entry's bytes run to the next entry's start, as git lays them.
        std::set<std::uint64_t> starts{std::uint64_t(pack.size())};
        for (const auto& entry : offsets)
            starts.insert(entry.second);
        for (const auto& entry : offsets) {
            // The pack's size was put among the starts to close the last entry. As an entry has at
            // least one byte, a higher start is always found.
            const std::uint64_t end = *starts.upper_bound(entry.second);
            const QByteArray bytes = pack.sliced(qsizetype(entry.second), qsizetype(end - entry.second));
            index += bigEndian(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()),
                                                   uInt(bytes.size()))));
        }
        // Only 31 bits are the offset itself. The top bit would send the reader to a table of
        // 64-bit offsets, which this index does not have.
        for (const auto& entry : offsets)
            index += bigEndian(std::uint32_t(entry.second));
        // The places of the pack's and the index's own checksums, left as zeros. The rows that
        // must read well need a reader that does not compare them.
        return index + QByteArray(40, '\0');
    }
};

// The least that opens as a repository: an object folder and a HEAD naming a branch that has no
// commit. It lives in a temporary folder that goes away with the object.
class Repository {
public:
    Repository()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral(".git/objects/pack"));
        write(QStringLiteral("HEAD"), "ref: refs/heads/main\n");
    }

    QString path(const QString& relative) const { return m_dir.filePath(QStringLiteral(".git/") + relative); }
    // Creates missing folders first. A failed ASSERT leaves only this function, so the calling
    // test goes on with the failure recorded.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The ID is given and not worked out from the bytes, so the content need not hash to it. Its
    // first two hex digits name the folder and the rest the file.
    void writeLoose(const ObjectID& id, const QByteArray& fileBytes) const
    {
        write(QStringLiteral("objects/") + id.hex().first(2) + u'/' + id.hex().sliced(2), fileBytes);
    }
    // Both files carry the same stem, which is how an index is matched with its pack.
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

// The first byte, 0x42, is also the fan-out slot that FanOutBeyondCount overwrites.
const ObjectID target = edgeID('\x42');
const GitObject hello{GitObjectKind::blob, "hello"};

struct DamageCase {
    std::string name;
    std::function<void(const Repository&)> build;
    // Empty: the object reads as `hello`; "missing": missingObject; otherwise
    // the corrupt detail, said of `target`.
    QString outcome;

    // GoogleTest finds this function by the argument's type and so shows a failing row by its
    // name.
    friend void PrintTo(const DamageCase& row, std::ostream* out) { *out << row.name; }
};

// `fill` adds the entries; `damage`, when given, then changes the finished bytes of both files. It
// sees the pack with its 20-byte checksum already in place, so the last entry ends 20 bytes before
// the end of the pack.
void writeSinglePack(const Repository& repository, const std::function<void(PackBuilder&)>& fill,
                     const std::function<void(QByteArray& pack, QByteArray& index)>& damage = {})
{
    PackBuilder builder;
    fill(builder);
    // A pack ends with the checksum of what comes before.
    QByteArray pack = builder.pack + ObjectID::digest(builder.pack).view().toByteArray();
    // Made from the pack without its checksum, or the last entry's CRC would cover those 20 bytes
    // too. Damage done later is not reflected in it.
    QByteArray index = builder.index();
    if (damage)
        damage(pack, index);
    repository.writePack(QStringLiteral("pack-test"), pack, index);
}

// The _qba literals keep the NUL between header and content, where a plain literal turned into a
// QByteArray would stop.
const DamageCase damageCases[] = {
    {"LooseObjectReads", [](const Repository& r) { r.writeLoose(target, zlib("blob 5\0hello"_qba)); }, {}},
    {"LooseHeaderLengthIsNotChecked", [](const Repository& r) { r.writeLoose(target, zlib("blob 9\0hello"_qba)); }, {}},
    {"LooseStreamWithoutChecksum",
     [](const Repository& r) { r.writeLoose(target, zlib("blob 5\0hello"_qba).chopped(4)); },
     "truncated zlib stream"},
    {"LooseWithWrongChecksum",
     [](const Repository& r) {
         QByteArray bytes = zlib("blob 5\0hello"_qba);
         // The last byte belongs to the stream's checksum, so all the data inflates and only the
         // final comparison fails.
         bytes[bytes.size() - 1] = char(bytes.back() ^ 1);
         r.writeLoose(target, bytes);
     },
     "inflate: incorrect data check"},
    {"LooseWithWrongZlibHeader",
     [](const Repository& r) {
         QByteArray bytes = zlib("blob 5\0hello"_qba);
         // The two bytes of a zlib header, taken as one number, must divide by 31. Changing the
         // lowest bit breaks that and leaves the data as it was.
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
         // The third byte opens the compressed data, and its low three bits hold the last-block
         // flag and the block type. 0xff gives type 3, which the format reserves.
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
         // A stream header with nothing behind it, which alone fails as LooseOfTwoBytes shows. The
         // packed copy has to be returned in spite of it.
         r.writeLoose(target, "x\x9c");
         writeSinglePack(r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); });
     },
     {}},
    {"LooseCopyServesWhenThePackedOneIsDamaged",
     [](const Repository& r) {
         r.writeLoose(target, zlib("blob 5\0hello"_qba));
         // Type 5 is no object type, so the packed entry fails and the reader must go on to the
         // loose file.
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
    // A pack that does not open is left out, and an object found nowhere
    // else is said to be unreadable for its reason.
    {"IndexVersionOneIsSkipped",
     [](const Repository& r) {
         // Without the eight bytes of signature and version the file starts directly with its
         // fan-out, as a version-1 index does.
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) { index = index.sliced(8); });
     },
     "unsupported pack index pack-test.idx"},
    {"IndexCutShortIsSkipped",
     [](const Repository& r) {
         // The index is 1100 bytes long and its tables end at 1060. At 1070 bytes the tables are
         // still whole, so only a check of the file's total size can notice the loss.
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) { index.chop(30); });
     },
     "pack index pack-test.idx is cut short"},
    {"IndexCutInItsFanOut",
     [](const Repository& r) {
         // 500 bytes hold the header and 123 of the 256 fan-out slots, so the object count in the
         // last slot is not there to be read.
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) { index.truncate(500); });
     },
     "pack index pack-test.idx is cut short"},
    {"PackWithoutSignatureIsSkipped",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray& pack, QByteArray&) { pack[0] = 'J'; });
     },
     "pack pack-test.pack is not a pack"},
    {"OtherPacksServeWhenOneIsSkipped",
     [](const Repository& r) {
         // The first pack is no pack and its index no index. Leaving it out must not keep the
         // object from being found in the other one.
         r.writePack(QStringLiteral("pack-bad"), "PACK", "not an index");
         writeSinglePack(r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); });
     },
     {}},
    {"FanOutBeyondCount",
     [](const Repository& r) {
         // The slot of the target's own first byte now claims 7 IDs, while the last slot still
         // says there is 1.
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
                 // The offset of the only entry lies past one ID of 20 bytes and one CRC of 4. The
                 // value written is the first position behind the end of the file.
                 index.replace(1032 + 24, 4, bigEndian(std::uint32_t(pack.size())));
             });
     },
     "pack offset out of range"},
    {"OffsetIntoThePackChecksum",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray& pack, QByteArray& index) {
                 // This position is inside the file but holds the pack's checksum, where no entry
                 // can start.
                 index.replace(1032 + 24, 4, bigEndian(std::uint32_t(pack.size() - 20)));
             });
     },
     "pack offset out of range"},
    {"LargeOffsetTableIsFollowed",
     [](const Repository& r) {
         writeSinglePack(
             r, [](PackBuilder& b) { b.addObject(target, 3, "hello"); },
             [](QByteArray&, QByteArray& index) {
                 // The top bit says that the other bits, here 0, are a position in the table of
                 // 64-bit offsets.
                 index.replace(1032 + 24, 4, bigEndian(0x80000000u));
                 // That table follows the one 32-bit offset, at 1060. Its first value is 12, where
                 // the entry really starts, so the object must read.
                 index.insert(1032 + 28, QByteArray(bigEndian(0) + bigEndian(12)));
             });
     },
     {}},
    {"LargeOffsetPastItsTable",
     [](const Repository& r) {
         // Asks for position 9 of a table that is not there: 1060 + 9 · 8 = 1132, while the index
         // ends at 1100.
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
         // Each of the ten bytes says that another follows. Ten of them would carry 4 + 9 · 7 = 67
         // bits, more than a 64-bit size can hold.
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
         // A distance of 0 would make the entry its own base.
         writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(6, 9) + ofsDistance(0) + zlib("x")); });
     },
     "delta base out of range"},
    {"OffsetDistanceBeforeTheFirstEntry",
     [](const Repository& r) {
         // The entry is the first, at offset 12, so a distance of 1 leads to 11, inside the pack's
         // header.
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
         // The base's ID takes up the rest of the entry, leaving no compressed delta after it.
         writeSinglePack(r, [](PackBuilder& b) { b.add(target, entryHeader(7, 9) + QByteArray(20, '\x01')); });
     },
     "ref delta"},
    {"RefDeltaBaseIsItself",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) {
             // The delta itself is sound, seven bytes as the header says. Looking for the base
             // leads back to the same entry, which ends only because the depth is counted.
             b.add(target, entryHeader(7, 7) + target.view().toByteArray() + zlib(appendingDelta(5, "!!")));
         });
     },
     "delta chain too deep"},
    {"RefDeltasNamingEachOther",
     [](const Repository& r) {
         writeSinglePack(r, [](PackBuilder& b) {
             // Two entries that name each other would get past a check that merely compares an
             // entry with its own base.
             const QByteArray delta = zlib(appendingDelta(5, "!!"));
             b.add(target, entryHeader(7, 7) + edgeID('\x43').view().toByteArray() + delta);
             b.add(edgeID('\x43'), entryHeader(7, 7) + target.view().toByteArray() + delta);
         });
     },
     "delta chain too deep"},
    {"RefDeltaOverLooseBase",
     [](const Repository& r) {
         // A delta that names its base by ID may find it outside the pack. Here the loose "hel"
         // and the inserted "lo" make "hello".
         r.writeLoose(edgeID('\x01'), zlib("blob 3\0hel"_qba));
         writeSinglePack(r, [](PackBuilder& b) {
             const QByteArray delta = appendingDelta(3, "lo");
             b.add(target, entryHeader(7, delta.size()) + edgeID('\x01').view().toByteArray() + zlib(delta));
         });
     },
     {}},
    {"RefDeltaWithMissingBase",
     [](const Repository& r) {
         // The same delta without its base. The error must name the base, 0100000, and not the
         // object that was asked for.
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
             // Announces a base of 3 and a result of 5, then copies 5 bytes from the start. The
             // base size is right, so it is the copy that must be caught running two bytes past
             // the end.
             const QByteArray delta = QByteArray("\x03\x05\x90\x05", 4);
             // Taken before the entry is added, since this is where it will start. The distance to
             // the base counts back from here.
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
        // "missing " is eight characters, and what follows is the short ID of the object that was
        // not found: "missing 0100000" must give 0100000.
        if (outcome.size() > 8) {
            EXPECT_EQ(object.error().object()->shortHex(), outcome.sliced(8));
        }
    } else {
        ASSERT_FALSE(object.has_value());
        // The error carries the ID that was asked for as well as the reason, so a right reason
        // tied to another object still fails.
        EXPECT_EQ(object.error(), GitError::corrupt(target, outcome)) << object.error().message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(GitObjects, DamagedObjects, testing::ValuesIn(damageCases), CaseName());

// A repository git wrote: a text file changed over a few commits, packed by
// `git repack` (so later versions are deltas over earlier ones), and one blob
// written loose after that.
class DamagedCopy {
public:
    struct Entry {
        ObjectID id;
        // Counted from the start of the pack file, so it can be used directly as a position in the
        // file's bytes.
        std::uint64_t offset = 0;
        // Covers the entry's header, the reference to its base and the compressed data, so offset
        // plus this size is where the entry ends.
        std::uint64_t sizeInPack = 0;
        // The delta base, for a delta entry.
        std::optional<ObjectID> base;
    };

    DamagedCopy()
    {
        m_fixture.init(u"repo"_s);
        QList<QByteArray> story;
        // 7919 and 1000 share no factor, so the 200 numbers all differ and no line repeats.
        for (int line = 0; line < 200; ++line)
            story.append("line " + QByteArray::number(line * 7919 % 1000) + " of a story told over a few commits\n");
        for (int version = 0; version < 4; ++version) {
            story[version * 20] = "version " + QByteArray::number(version) + '\n';
            m_fixture.write(u"repo/story.txt"_s, story.join());
            m_fixture.commit(u"repo"_s, u"version %1"_s.arg(version));
        }
        // Puts all objects into one new pack, works the deltas out afresh and drops the copies
        // this makes redundant, so damage to the pack cannot be covered by a second copy.
        m_fixture.git(u"repo"_s, {u"repack"_s, u"-adf"_s, u"--quiet"_s});
        m_fixture.write(u"repo/loose.txt"_s, "a blob stored loose after the repack\n");
        m_loose = id(m_fixture.git(u"repo"_s, {u"hash-object"_s, u"-w"_s, u"loose.txt"_s}));

        const QStringList packs = QDir(path(u"objects/pack"_s)).entryList({u"*.idx"_s});
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(packs.size(), 1);
        m_stem = u"objects/pack/"_s + packs.value(0).chopped(4);
        // "id type size size-in-pack offset [depth base]" per object.
        const QString listing = m_fixture.git(u"repo"_s, {u"verify-pack"_s, u"-v"_s, path(m_stem + u".idx"_s)});
        for (const QString& line : listing.split(u'\n')) {
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            // Keeps only blobs, which also drops the summary lines git prints at the end of the
            // list.
            if (fields.size() < 5 || fields[1] != u"blob"_s)
                continue;
            // The listing gives the size in the pack before the offset, the members stand the
            // other way round, hence field 4 before field 3.
            Entry entry{id(fields[0]), fields[4].toULongLong(), fields[3].toULongLong(), std::nullopt};
            // Only deltas have the two further columns, depth and base, which makes seven.
            if (fields.size() == 7)
                entry.base = id(fields[6]);
            (entry.base ? m_deltas : m_wholes).push_back(entry);
        }
        EXPECT_FALSE(m_wholes.empty());
        EXPECT_FALSE(m_deltas.empty());
    }

    // A blob stored whole, and a delta over such a blob.
    const Entry& whole() const { return m_wholes.front(); }
    const Entry& delta() const
    {
        // Prefers a delta whose base is stored whole, so that the base is a single step away.
        // Without one, the first delta has to do.
        const auto found = std::ranges::find_if(m_deltas, [&](const Entry& delta) { return isWhole(*delta.base); });
        return found != m_deltas.end() ? *found : m_deltas.front();
    }
    // The ID must be that of a blob in the pack, because the second search is dereferenced without
    // a check.
    const Entry& entry(const ObjectID& id) const
    {
        const auto found = std::ranges::find(m_wholes, id, &Entry::id);
        return found != m_wholes.end() ? *found : *std::ranges::find(m_deltas, id, &Entry::id);
    }
    const ObjectID& loose() const { return m_loose; }

    // Files git writes read-only are changed in place here.
    void change(const QString& relative, const std::function<void(QByteArray&)>& damage) const
    {
        QFile file(path(relative));
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        damage(bytes);
        // Reading has moved the position to the end; without going back the bytes would be added
        // behind the old ones.
        file.seek(0);
        file.write(bytes);
        // Cuts off what is left of the old content when the damage made the file shorter, as
        // IndexCutShort does.
        file.resize(bytes.size());
    }
    void changePack(const std::function<void(QByteArray&)>& damage) const { change(m_stem + u".pack"_s, damage); }
    void changeIndex(const std::function<void(QByteArray&)>& damage) const { change(m_stem + u".idx"_s, damage); }
    void changeLoose(const std::function<void(QByteArray&)>& damage) const
    {
        change(u"objects/"_s + m_loose.hex().first(2) + u'/' + m_loose.hex().sliced(2), damage);
    }
    // Where the 32-bit pack offset of the id is kept in the index.
    qsizetype offsetSlot(const ObjectID& id) const
    {
        QFile file(path(m_stem + u".idx"_s));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray index = file.readAll();
        // The last fan-out slot, at 8 + 4 · 255 = 1028, holds the number of objects.
        const auto count = qsizetype(std::uint8_t(index[1028])) << 24 | qsizetype(std::uint8_t(index[1029])) << 16 |
                           qsizetype(std::uint8_t(index[1030])) << 8 | qsizetype(std::uint8_t(index[1031]));
        // The offsets begin behind all IDs and CRCs, 24 bytes per object. Among 10 objects the
        // third one's offset is at 1032 + 240 + 8 = 1280.
        for (qsizetype position = 0; position < count; ++position)
            if (index.sliced(1032 + 20 * position, 20) == id.view())
                return 1032 + 24 * count + 4 * position;
        ADD_FAILURE() << "not in the index";
        return 0;
    }

    // Whether git refuses to print the object.
    bool gitRefuses(const ObjectID& id) const
    {
        return m_fixture.run(u"repo"_s, {u"cat-file"_s, u"-p"_s, id.hex()}).status != 0;
    }
    // Whether git's check of every object fails, naming the object.
    bool gitCheckFinds(const ObjectID& id) const
    {
        const GitFixture::Output checked = m_fixture.run(u"repo"_s, {u"fsck"_s, u"--full"_s});
        // The ID must appear in what git reports, so a check that fails over something else does
        // not count.
        return checked.status != 0 && checked.stderr.contains(id.hex());
    }
    std::expected<GitObject, GitError> ours(const ObjectID& id) const
    {
        // Opens the repository anew on each call, so the read starts from the damaged files and
        // not from anything kept earlier.
        auto repository = GitRepository::open(m_fixture.path(u"repo"_s));
        EXPECT_TRUE(repository.has_value());
        return (*repository)->object(id);
    }

private:
    // Text that is not an ID gives a default ObjectID instead of an error.
    static ObjectID id(const QString& hex) { return ObjectID::fromHex(QStringView(hex)).value_or(ObjectID()); }
    QString path(const QString& relative) const { return m_fixture.path(u"repo/.git/"_s + relative); }
    bool isWhole(const ObjectID& id) const { return std::ranges::find(m_wholes, id, &Entry::id) != m_wholes.end(); }

    GitFixture m_fixture;
    QString m_stem;
    // Filled in the constructor and left alone afterwards, so the references handed out by
    // whole(), delta() and entry() stay valid as long as the copy lives.
    std::vector<Entry> m_wholes;
    std::vector<Entry> m_deltas;
    ObjectID m_loose;
};

// The first byte after an entry's header (and an offset delta's distance).
std::uint64_t dataStart(const QByteArray& pack, std::uint64_t offset)
{
    // The type sits in bits 4 to 6 of the first byte. A type 6 entry has a distance of varying
    // length after its header, a type 7 entry a base ID of 20 bytes.
    std::uint64_t at = offset;
    const int type = (std::uint8_t(pack[qsizetype(at)]) >> 4) & 7;
    // The position moves on within the condition, so the loop also steps over the last header
    // byte, the one without 0x80.
    while (std::uint8_t(pack[qsizetype(at++)]) & 0x80) {
    }
    if (type == 6)
        while (std::uint8_t(pack[qsizetype(at++)]) & 0x80) {
        }
    return type == 7 ? at + 20 : at;
}

void flip(QByteArray& bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 0x10);
}

// A byte in the middle of an entry's compressed data.
void flipInData(QByteArray& pack, const DamagedCopy::Entry& entry)
{
    const std::uint64_t start = dataStart(pack, entry.offset);
    // Half way between the start of the data and the end of the entry. With an offset of 100, a
    // size of 50 and data from 102, that is 102 + 48 / 2 = 126.
    flip(pack, qsizetype(start + (entry.offset + entry.sizeInPack - start) / 2));
}

// Where git tells the damage: reading the object fails, or only a check of
// the whole repository finds it (git reads what the damaged index points at).
enum class GitSees { onRead, onCheck };

struct CopyDamage {
    std::string name;
    // Damages the copy; gives the id to read and the id of the damaged object.
    std::function<std::pair<ObjectID, ObjectID>(const DamagedCopy&)> damage;
    // Rows may leave this out; only damage that git reads past without noticing needs the other
    // value.
    GitSees gitSees = GitSees::onRead;

    friend void PrintTo(const CopyDamage& row, std::ostream* out) { *out << row.name; }
};

const CopyDamage copyDamages[] = {
    {"ByteOfAWholeEntry",
     [](const DamagedCopy& r) {
         r.changePack([&](QByteArray& pack) { flipInData(pack, r.whole()); });
         return std::pair{r.whole().id, r.whole().id};
     }},
    {"ByteOfADelta",
     [](const DamagedCopy& r) {
         r.changePack([&](QByteArray& pack) { flipInData(pack, r.delta()); });
         return std::pair{r.delta().id, r.delta().id};
     }},
    {"ByteOfADeltasBase",
     [](const DamagedCopy& r) {
         r.changePack([&](QByteArray& pack) { flipInData(pack, r.entry(*r.delta().base)); });
         // The two IDs differ: the delta is read, but the error has to name its base, where the
         // damage is.
         return std::pair{r.delta().id, *r.delta().base};
     }},
    {"SizeInAnEntryHeader",
     [](const DamagedCopy& r) {
         // The lowest bit of an entry's first byte is the lowest bit of its size. The recorded
         // size is off by one while type and data stay as they were.
         r.changePack([&](QByteArray& pack) { pack[qsizetype(r.whole().offset)] ^= 0x01; });
         return std::pair{r.whole().id, r.whole().id};
     }},
    {"IndexOffsetIntoThePackChecksum",
     [](const DamagedCopy& r) {
         const qsizetype slot = r.offsetSlot(r.whole().id);
         qsizetype packSize = 0;
         // Used only to learn the size; the pack's bytes are written back unchanged.
         r.changePack([&](QByteArray& pack) { packSize = pack.size(); });
         // Ten bytes before the end is the middle of the pack's 20-byte checksum.
         r.changeIndex([&](QByteArray& index) { index.replace(slot, 4, bigEndian(std::uint32_t(packSize - 10))); });
         return std::pair{r.whole().id, r.whole().id};
     }},
    {"IndexOffsetIntoAnEntry",
     [](const DamagedCopy& r) {
         const qsizetype slot = r.offsetSlot(r.whole().id);
         r.changeIndex([&](QByteArray& index) {
             // Points into the middle of the entry, so compressed data is taken for an entry
             // header.
             index.replace(slot, 4, bigEndian(std::uint32_t(r.whole().offset + r.whole().sizeInPack / 2)));
         });
         return std::pair{r.whole().id, r.whole().id};
     }},
    // As 40 KB of noise over a large index's offset table left one offset:
    // at the start of another whole entry.
    {"IndexOffsetOfAnotherEntry",
     [](const DamagedCopy& r) {
         const qsizetype slot = r.offsetSlot(r.whole().id);
         // The offset now leads to another entry that is sound in itself. git prints that content
         // without complaint and only its full check notices, but the reader under test has to
         // refuse at once.
         r.changeIndex([&](QByteArray& index) { index.replace(slot, 4, bigEndian(std::uint32_t(r.delta().offset))); });
         return std::pair{r.whole().id, r.whole().id};
     },
     GitSees::onCheck},
    {"IndexCutShort",
     [](const DamagedCopy& r) {
         r.changeIndex([](QByteArray& index) { index.truncate(index.size() / 2); });
         return std::pair{r.whole().id, r.whole().id};
     }},
    {"LooseZlibHeader",
     [](const DamagedCopy& r) {
         r.changeLoose([](QByteArray& bytes) { flip(bytes, 1); });
         return std::pair{r.loose(), r.loose()};
     }},
    {"LooseChecksum",
     [](const DamagedCopy& r) {
         r.changeLoose([](QByteArray& bytes) { flip(bytes, bytes.size() - 1); });
         return std::pair{r.loose(), r.loose()};
     }},
    {"LooseData",
     [](const DamagedCopy& r) {
         r.changeLoose([](QByteArray& bytes) { flip(bytes, bytes.size() / 2); });
         return std::pair{r.loose(), r.loose()};
     }},
};

class DamagedCopies : public testing::TestWithParam<CopyDamage> {};

// Each damage git refuses, we refuse too, naming the object that is damaged.
TEST_P(DamagedCopies, AreRefusedAsGitRefusesThem)
{
    const DamagedCopy copy;
    // Shows that the copy is sound to begin with, so a later refusal comes from the damage.
    ASSERT_FALSE(copy.gitRefuses(copy.whole().id));
    const auto [asked, damaged] = GetParam().damage(copy);
    // git's verdict comes first: a row says something about the reader only if git finds the
    // damage too.
    switch (GetParam().gitSees) {
    case GitSees::onRead:
        ASSERT_TRUE(copy.gitRefuses(asked));
        break;
    case GitSees::onCheck:
        ASSERT_TRUE(copy.gitCheckFinds(damaged));
        break;
    }
    const auto object = copy.ours(asked);
    ASSERT_FALSE(object.has_value()) << "read as good: " << object->content.size() << " bytes";
    EXPECT_EQ(object.error().kind(), GitError::Kind::corrupt);
    // The ID in the error is that of the damaged object, which for ByteOfADeltasBase is not the
    // one asked for.
    EXPECT_EQ(object.error().object(), damaged) << object.error().message().toStdString();
    EXPECT_TRUE(object.error().message().contains(damaged.shortHex())) << object.error().message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(GitObjects, DamagedCopies, testing::ValuesIn(copyDamages), CaseName());

enum class DeltaKind { offset, reference };

// A chain of delta entries of one kind over one blob, each adding a character.
void writeDeltaChain(const Repository& repository, int deltas, DeltaKind kind)
{
    writeSinglePack(repository, [&](PackBuilder& b) {
        // Follows what the latest entry resolves to, because each delta must announce the exact
        // size of its base.
        QByteArray content = "h";
        ObjectID previousID = edgeID('\x01');
        std::uint64_t previous = b.addObject(previousID, 3, content);
        for (int step = 0; step < deltas; ++step) {
            const QByteArray delta = appendingDelta(content.size(), "x");
            content += 'x';
            const std::uint64_t offset = b.pack.size();
            // The last entry gets the ID `target`, the others 02… with the step as last byte.
            // Steps count from 0, so step 40 is the 41st delta. At least one delta is needed for
            // `target` to exist.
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
        // 63 deltas above the blob are the most that may resolve, giving "h" and 63 times "x"; one
        // more must fail. Both ways of naming a base have the same limit.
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
        // Step 40 has 41 deltas above the blob, so it is well within the limit and must read.
        const auto middle = repository->object(edgeID('\x02', char(40)));
        ASSERT_TRUE(middle.has_value()) << middle.error().message().toStdString();
        EXPECT_EQ(middle->content, "h" + QByteArray(41, 'x'));
        // From step 40 to the target at step 63 there are only 23 more deltas. A reader that
        // counted from the remembered base would let the chain of 64 through.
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

// Longer than 65536 bytes, so a copy of 64 KiB stays a true part of it, and with a first byte
// unlike the others, so a copy from the wrong place shows. It has to stand above the table, which
// copies it while the file's globals are being set up in order.
const QByteArray bigBase = [] {
    QByteArray base(70000, 'b');
    base[0] = 'a';
    return base;
}();

// In CopyAndInsert the sizes are 5 and 5; 0x91 copies 3 bytes from offset 1, "ell", and 02 inserts
// "!!". In the 64 KiB rows f0 a2 04 is 70000 and 80 80 04 is 65536: a copy size that is zero or
// left out means 65536. ResultShorterThanAnnounced promises 10 bytes and makes 5 + 4 = 9.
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
        // Applying a delta involves no object ID, so the error holds the reason alone.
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
        // Entries in a pack follow each other directly, so inflating has to stop at the end of its
        // stream and not take what follows for damage.
        const QByteArray stream = compressed + "trailing bytes of the next entry";
        const auto inflated = LooseObject::inflate(stream, content.size());
        ASSERT_TRUE(inflated.has_value()) << content.size();
        EXPECT_EQ(*inflated, content) << content.size();
        // Without a recorded size the same stream must give the same bytes.
        EXPECT_EQ(LooseObject::inflate(stream), content) << content.size();
        // Tries a size that is too large and one that is too small, since running out of data and
        // having data left over are different ways to fail.
        for (const qsizetype size : {content.size() + 50, content.size() - 1}) {
            // Empty content has no smaller size to try: 0 - 1 would be negative.
            if (size < 0)
                continue;
            EXPECT_EQ(LooseObject::inflate(stream, size).error(),
                      GitError::corrupt(QStringLiteral("inflated size differs from the recorded size")))
                << content.size() << " in " << size;
        }
    }
}

} // namespace
