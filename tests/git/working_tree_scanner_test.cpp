/*
 * Checks the scanner's separate steps by handing them made-up input, and runs one whole scan under
 * a tight thread limit. Rename pairing and pointer parsing work on values alone, so tables of
 * cases drive them and the entries use invented ids. The LFS check needs real blobs, so it gets a
 * fixture repository into which pointers are written first; the hash cache needs just a file and a
 * stamp chosen by the test. The last test changes the process-wide thread pool and must restore
 * it.
 */
#include "git/working_tree_scanner.h"

#include "git/git_repository.h"
#include "support/git_fixture.h"
#include "support/wait_until.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

// Two of these ids are equal exactly when their fill is, so the tables below say "same content" by
// repeating a number. No object is stored under them.
ObjectID filledID(char fill)
{
    ObjectID::Bytes bytes;
    bytes.fill(static_cast<std::uint8_t>(fill));
    return ObjectID(bytes);
}

// There is nothing on the base side, so the base id is empty; the last field, the path a rename
// came from, is empty too.
CodeFile added(const QString& path, ObjectID work)
{
    return {path, FileStatus::added, std::nullopt, work, std::nullopt};
}

CodeFile deleted(const QString& path, ObjectID base)
{
    return {path, FileStatus::deleted, base, std::nullopt, std::nullopt};
}

// Joins two entries: path and work id come from the added file, origin and base id from the
// deleted one. The ids differ when the file was edited as well as moved.
CodeFile renamed(const QString& path, ObjectID base, ObjectID work, const QString& origin)
{
    return {path, FileStatus::renamed, base, work, origin};
}

TEST(WorkingTreeScannerHex, GivesTwoLowerCaseDigitsPerByte)
{
    // SHA-256 gives 32 bytes, hence 32 parts; the digest of "abc" starts with byte 0xba.
    const QByteArray digest = QCryptographicHash::hash("abc", QCryptographicHash::Sha256);
    const QStringList parts = WorkingTreeScanner::hexParts(digest);
    ASSERT_EQ(parts.size(), 32);
    EXPECT_EQ(parts.front(), QStringLiteral("ba"));
    EXPECT_EQ(parts.join(QString()), QString::fromLatin1(digest.toHex()));
    // The length is passed because the first byte is zero, where a plain C string would end. Byte
    // 0x0f must give "0f", not "f".
    EXPECT_EQ(WorkingTreeScanner::hexParts(QByteArray("\x00\x0f", 2)), (QStringList{"00", "0f"}));
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RenameCase {
    const char* name;
    QList<CodeFile> entries;
    QList<CodeFile> expected;
};

class RenamePairing : public testing::TestWithParam<RenameCase> {};

TEST_P(RenamePairing, PairsDeletedWithAdded)
{
    // Whole lists are compared, so order counts: a rename stands where the added file stood, and
    // deleted files left without a partner come last.
    EXPECT_EQ(WorkingTreeScanner::pairRenames(GetParam().entries), GetParam().expected);
}

// Equal ids pair first, then equal file names, and a name shared by two deleted files pairs with
// neither. In ContentBeforeName, z/f.txt has id 2: it shares its name with x/f.txt (id 1) but its
// content with y/g.txt (id 2), so it is renamed from y/g.txt and x/f.txt stays deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenamePairing,
    testing::Values(
        RenameCase{"MovedUnchanged",
                   {deleted("a/f.txt", filledID(1)), added("b/f.txt", filledID(1))},
                   {renamed("b/f.txt", filledID(1), filledID(1), "a/f.txt")}},
        RenameCase{"MovedAndEditedByName",
                   {deleted("a/f.txt", filledID(1)), added("b/f.txt", filledID(2))},
                   {renamed("b/f.txt", filledID(1), filledID(2), "a/f.txt")}},
        RenameCase{"NameSharedByTwoDeleted",
                   {deleted("a/f.txt", filledID(1)), deleted("b/f.txt", filledID(2)), added("c/f.txt", filledID(3))},
                   {added("c/f.txt", filledID(3)), deleted("a/f.txt", filledID(1)), deleted("b/f.txt", filledID(2))}},
        RenameCase{"CopyPairsWithDeletedOfSameContent",
                   {added("copy.txt", filledID(5)), deleted("gone.txt", filledID(5)),
                    CodeFile{"orig.txt", FileStatus::unchanged, filledID(5), filledID(5), std::nullopt}},
                   {renamed("copy.txt", filledID(5), filledID(5), "gone.txt"),
                    CodeFile{"orig.txt", FileStatus::unchanged, filledID(5), filledID(5), std::nullopt}}},
        RenameCase{"IgnoredNeverPairs",
                   {deleted("a/.env", filledID(1)),
                    CodeFile{"b/.env", FileStatus::ignored, std::nullopt, filledID(1), std::nullopt}},
                   {CodeFile{"b/.env", FileStatus::ignored, std::nullopt, filledID(1), std::nullopt},
                    deleted("a/.env", filledID(1))}},
        RenameCase{"ContentBeforeName",
                   {deleted("x/f.txt", filledID(1)), deleted("y/g.txt", filledID(2)), added("z/f.txt", filledID(2))},
                   {renamed("z/f.txt", filledID(2), filledID(2), "y/g.txt"), deleted("x/f.txt", filledID(1))}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only whether the text is accepted is checked, not the values read from it.
struct PointerCase {
    const char* name;
    QByteArray text;
    bool valid;
};

class LFSPointerParsing : public testing::TestWithParam<PointerCase> {};

TEST_P(LFSPointerParsing, RecognizesPointers)
{
    EXPECT_EQ(WorkingTreeScanner::LFSPointer::parse(GetParam().text).has_value(), GetParam().valid);
}

const QByteArray version = "version https://git-lfs.github.com/spec/v1\n";

// Each refused text departs from the valid one in one way. A size of "1x" is refused rather than
// read as 1, while a bad size followed by a good one passes, since the later line replaces the
// earlier.
INSTANTIATE_TEST_SUITE_P(
    Texts, LFSPointerParsing,
    testing::Values(PointerCase{"Valid", version + "oid sha256:abc\nsize 12\n", true},
                    PointerCase{"CrLf", "version https://git-lfs.github.com/spec/v1\r\noid sha256:abc\r\nsize 12\r\n",
                                false},
                    PointerCase{"NoVersion", "oid sha256:abc\nsize 12\n", false},
                    PointerCase{"NoOid", version + "size 12\n", false},
                    PointerCase{"EmptySize", version + "oid sha256:abc\nsize \n", false},
                    PointerCase{"BadSize", version + "oid sha256:abc\nsize 1x\n", false},
                    PointerCase{"LaterSizeWins", version + "oid sha256:abc\nsize x\nsize 3\n", true},
                    PointerCase{"TooLarge", version + "oid sha256:abc\nsize 12\n" + QByteArray(1024, 'x'), false},
                    PointerCase{"NotUtf8", version + "oid sha256:\xff\nsize 1\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A base blob that is an LFS pointer for `content`, written into the fixture's
// repository; returns its filledID.
ObjectID storePointer(const GitFixture& fixture, const QString& sha256, qsizetype size)
{
    fixture.write("pointer.tmp",
                  version + "oid sha256:" + sha256.toUtf8() + "\nsize " + QByteArray::number(size) + "\n");
    // With -w the blob is stored in the repository, not just hashed, so the check can read it by
    // id after the temporary file is gone.
    const QString hex = fixture.git(fixture.root(), {"hash-object", "-w", "pointer.tmp"});
    QFile::remove(fixture.path("pointer.tmp"));
    return *ObjectID::fromHex(QStringView(hex));
}

// Only a work file whose content its base pointer names turns from modified to unchanged; entries
// come back in the order given.
TEST(WorkingTreeScannerLFS, MatchesContentAgainstPointer)
{
    GitFixture fixture;
    fixture.init(fixture.root());
    const QByteArray content = "large binary content";
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    const ObjectID lower = storePointer(fixture, sha, content.size());
    const ObjectID upper = storePointer(fixture, sha.toUpper(), content.size());
    const ObjectID plain =
        *ObjectID::fromHex(QStringView(fixture.git(fixture.root(), {"hash-object", "-w", "--stdin"})));
    fixture.write("same.bin", content);
    QByteArray changed = content;
    // Only the first letter's case changes, so the size stays 20 bytes and the hash alone can tell
    // the files apart.
    changed[0] = 'L';
    fixture.write("changed.bin", changed);
    fixture.write("upper.bin", content);
    fixture.write("plain.bin", content);

    auto repository = GitRepository::open(fixture.root());
    ASSERT_TRUE(repository);
    WorkingTreeScanner scanner(fixture.root());
    // The work id matches none of the bases, so a result of unchanged can come only from the
    // pointer.
    const auto modified = [](const QString& path, ObjectID base) {
        return CodeFile{path, FileStatus::modified, base, filledID(9), std::nullopt};
    };
    // A pointer with its hash in upper case does not match even though the content is right. A
    // base that is no pointer and a file missing from disk also stay modified, and the added entry
    // has no base to look up.
    const QList<CodeFile> result =
        scanner.checkLFS({modified("same.bin", lower), modified("changed.bin", lower), modified("upper.bin", upper),
                          modified("plain.bin", plain), modified("missing.bin", lower),
                          CodeFile{"added.bin", FileStatus::added, std::nullopt, filledID(9), std::nullopt}},
                         **repository);
    QList<FileStatus> statuses;
    for (const CodeFile& file : result)
        statuses << file.status;
    EXPECT_EQ(statuses, (QList<FileStatus>{FileStatus::unchanged, FileStatus::modified, FileStatus::modified,
                                           FileStatus::modified, FileStatus::modified, FileStatus::added}));
}

TEST(WorkingTreeScannerLFS, HashIsCachedWhileStampHolds)
{
    GitFixture fixture;
    fixture.write("f.bin", "one");
    WorkingTreeScanner scanner(fixture.root());
    // The stamp is made up, not read from the file, so the test decides when it changes. Both
    // contents are 3 bytes long, so the size fits throughout.
    const WorkingTreeScanner::Stamp stamp{1'000'000'000'000, 3};
    const auto first = scanner.lfsHash(fixture.path("f.bin"), "f.bin", stamp);
    fixture.write("f.bin", "two");
    // The file now holds "two", yet the hash of "one" comes back: path and stamp are as before, so
    // the content is not read.
    EXPECT_EQ(scanner.lfsHash(fixture.path("f.bin"), "f.bin", stamp), first);
    const auto fresh = scanner.lfsHash(fixture.path("f.bin"), "f.bin", {stamp.modified + 1'000'000'000, 3});
    EXPECT_EQ(fresh, QString::fromLatin1(QCryptographicHash::hash("two", QCryptographicHash::Sha256).toHex()));
    // The same stamp under another path finds no cached hash, and a file that does not exist gives
    // no value.
    EXPECT_FALSE(scanner.lfsHash(fixture.path("none.bin"), "none.bin", stamp));
}

// A scan often runs on the global pool; the pieces it splits off must not wait
// for threads of that same pool, or scans filling every pool thread wait for
// each other for ever.
TEST(WorkingTreeScannerPool, AScanFinishesWhileItHoldsTheGlobalPoolsOnlyThread)
{
    GitFixture fixture;
    fixture.init(fixture.root());
    for (int i = 0; i < 600; ++i)
        fixture.write(QStringLiteral("f%1.txt").arg(i), "x");
    fixture.commit(fixture.root());
    QThreadPool& pool = *QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its limit is kept here to be put back for
    // later tests.
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    WorkingTreeScanner scanner(fixture.root());
    // The scan itself takes the pool's single thread, so any piece queued on that pool could not
    // start until the scan ended.
    QFuture<bool> scan = QtConcurrent::run([&] { return scanner.scan(CodeBase::lastCommit()).has_value(); });
    EXPECT_TRUE(waitUntil([&] { return scan.isFinished(); }));
    pool.setMaxThreadCount(threads);
    // Asking for the result blocks until the scan is done, which also keeps the scanner, captured
    // by reference, alive long enough.
    EXPECT_TRUE(scan.result());
}

} // namespace
