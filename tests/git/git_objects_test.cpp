/*
 * Checks that GitRepository reads objects just as the git command does, taking git's own output as
 * the expected answer. makeHistory builds a repository of about 361 objects; the packing rows then
 * repack it, and the borrowing rows make a second checkout that leans on its objects. These tests
 * end in expectEveryObjectMatchesGit, which has git dump its objects and compares them one by one.
 * The loose and packed tests first prove that the storage form they are about is on disk, since a
 * read from another form would pass as well. The remaining tests cover the errors for absent
 * objects and folders, and the cache.
 */
#include "git/git_repository.h"
#include "support/git_fixture.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Spells a kind the way git prints it in a batch header, so the two compare as text and a mismatch
// shows readable names. A value outside the enumeration gives an empty string, which matches no
// header.
QString kindName(GitObjectKind kind)
{
    switch (kind) {
    case GitObjectKind::commit:
        return QStringLiteral("commit");
    case GitObjectKind::tree:
        return QStringLiteral("tree");
    case GitObjectKind::blob:
        return QStringLiteral("blob");
    case GitObjectKind::tag:
        return QStringLiteral("tag");
    }
    return {};
}

// Text, binary content, renames, a file edited many times over (long delta
// chains once packed) and an annotated tag, all as loose objects. Written with
// one `git fast-import` run, whose pack is then unpacked into loose files.
void makeHistory(const GitFixture& fixture)
{
    fixture.init(QStringLiteral("repo"));
    QByteArray binary;
    // A fixed seed gives the same 20000 bytes on each run, so the object ids stay the same too.
    // The top byte is taken because the low bits of such a generator repeat after short cycles.
    quint32 state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        binary.append(char(state >> 24));
    }
    QByteArray story;
    for (int line = 0; line < 400; ++line)
        story += "line " + QByteArray::number(line) + " of a long and fairly repetitive story\n";
    // fast-import reads exactly as many bytes as the data line announces, so content with newlines
    // or zero bytes needs no escaping: "own\n" becomes "data 4\nown\n".
    const auto data = [](const QByteArray& bytes) { return "data " + QByteArray::number(bytes.size()) + '\n' + bytes; };
    const QByteArray who = "Test Author <author@example.com> 1704164645 +0000\n";
    QByteArray stream;
    for (int version = 0; version < 90; ++version) {
        story.replace(QByteArray("line ") + QByteArray::number(version * 4) + ' ',
                      "changed " + QByteArray::number(version) + ' ');
        binary[version * 100] = char(version);
        // Marks are one above the version, :1 to :90, so the tag below points at the last commit.
        // Without a "from" line a commit takes the branch's tip as its parent, which gives one
        // straight line of 90 commits.
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(version + 1) + "\nauthor " + who +
                  "committer " + who + data("version " + QByteArray::number(version) + '\n');
        stream += "M 100644 inline story.txt\n" + data(story) + '\n';
        if (version == 40)
            stream += "D image.bin\n";
        // From version 40 on the image is stored under the new name. That commit deletes the old
        // path and changes at most one byte, so it is a rename with a small edit.
        stream += (version >= 40 ? "M 100644 inline moved.bin\n" : "M 100644 inline image.bin\n") + data(binary) + '\n';
    }
    stream += "tag v1\nfrom :90\ntagger " + who + data("first release\n");
    fixture.gitBytes(QStringLiteral("repo"), {QStringLiteral("fast-import"), QStringLiteral("--quiet")}, stream);

    const QDir packs(fixture.path(QStringLiteral("repo/.git/objects/pack")));
    for (const QFileInfo& pack : packs.entryInfoList({QStringLiteral("*.pack")})) {
        QFile file(pack.filePath());
        // A failing ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        // The pack is held in memory and deleted before it is fed back, because unpack-objects
        // skips objects the repository already has and would write nothing while the pack is in
        // place.
        ASSERT_TRUE(QFile::remove(pack.filePath()));
        ASSERT_TRUE(QFile::remove(pack.path() + u'/' + pack.completeBaseName() + QStringLiteral(".idx")));
        fixture.gitBytes(QStringLiteral("repo"), {QStringLiteral("unpack-objects"), QStringLiteral("-q")}, bytes);
    }
}

// Every object git lists in `folder` reads back with git's own kind and bytes.
void expectEveryObjectMatchesGit(const GitFixture& fixture, const QString& folder = QStringLiteral("repo"))
{
    // The ids come out one per line, the form the second call reads as its input. Objects found
    // through alternates are listed too, so a borrowing checkout is compared on what it borrows as
    // well as on its own objects.
    const QByteArray ids = fixture.gitBytes(folder, {QStringLiteral("cat-file"), QStringLiteral("--batch-all-objects"),
                                                     QStringLiteral("--batch-check=%(objectname)")});
    const QByteArray batch = fixture.gitBytes(folder, {QStringLiteral("cat-file"), QStringLiteral("--batch")}, ids);
    // One open repository serves all the reads, so packs and cached objects are used again from
    // one object to the next.
    auto repository = GitRepository::open(fixture.path(folder));
    ASSERT_TRUE(repository.has_value());
    qsizetype at = 0;
    int count = 0;
    while (at < batch.size()) {
        const qsizetype lineEnd = batch.indexOf('\n', at);
        const QList<QByteArray> header = batch.mid(at, lineEnd - at).split(' ');
        // A record starts with id, kind and size. For an object it cannot find git prints only the
        // id and "missing", two fields, which stops the comparison here.
        ASSERT_EQ(header.size(), 3);
        const qsizetype size = header[2].toLongLong();
        const QByteArray content = batch.mid(lineEnd + 1, size);
        // Content may hold newlines itself, so the size decides where it ends. With the header "id
        // blob 4" at 0 and a 40-digit id, lineEnd is 47, the content takes 48 to 51, git's closing
        // newline is 52 and the next header starts at 47 + 1 + 4 + 1 = 53.
        at = lineEnd + 1 + size + 1;
        const auto id = ObjectID::fromHex(QByteArrayView(header[0]));
        ASSERT_TRUE(id.has_value());
        const auto object = (*repository)->object(*id);
        ASSERT_TRUE(object.has_value()) << header[0].toStdString() << ": " << object.error().message().toStdString();
        EXPECT_EQ(kindName(object->kind), QString::fromLatin1(header[1])) << header[0].toStdString();
        EXPECT_EQ(object->content, content) << header[0].toStdString();
        ++count;
    }
    // Keeps an empty or cut-off list from passing unnoticed. The 90 commits, 90 trees, 90 story
    // versions and the tag alone make 271.
    EXPECT_GT(count, 250);
}

bool hasLooseObjects(const GitFixture& fixture)
{
    // Loose objects lie in folders named after the first two hex digits of their ids, so the
    // two-character pattern finds those and passes over "pack" and "info". A folder counts even
    // when it is empty.
    return !QDir(fixture.path(QStringLiteral("repo/.git/objects")))
                .entryList({QStringLiteral("??")}, QDir::Dirs | QDir::NoDotAndDotDot)
                .isEmpty();
}

TEST(GitObjects, LooseObjectsReadLikeGit)
{
    GitFixture fixture;
    makeHistory(fixture);
    ASSERT_TRUE(hasLooseObjects(fixture));
    expectEveryObjectMatchesGit(fixture);
}

// One way to have git pack the history. The name becomes the last part of the test's name, so it
// may hold only letters, digits and underscores.
struct RepackCase {
    std::string name;
    QStringList arguments;
    // The pack entry type of every delta: 6 for OFS_DELTA, 7 for REF_DELTA.
    int deltaType;
};

// The entry types of the deltas in a pack, from the offsets `git verify-pack
// -v` lists for entries with a base.
QSet<int> deltaTypes(const QString& indexPath, const QByteArray& verify)
{
    // Pack and index share their name up to the ending, so dropping the four characters of ".idx"
    // leads to the pack.
    QFile pack(indexPath.chopped(4) + QStringLiteral(".pack"));
    EXPECT_TRUE(pack.open(QIODevice::ReadOnly));
    const QByteArray bytes = pack.readAll();
    QSet<int> types;
    for (const QByteArray& line : verify.split('\n')) {
        // id, kind, size, size in pack, offset, then depth and base for deltas.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Whole objects have five fields and the closing chain statistics do not start with a
        // 40-digit id, so only deltas pass. An entry's first byte holds a continuation bit, three
        // type bits and four size bits: 0xE5 shifted right by 4 is 14, and 14 & 7 is 6, an offset
        // delta.
        if (fields.size() == 7 && fields[0].size() == 40)
            types.insert((std::uint8_t(bytes.at(fields[4].toLongLong())) >> 4) & 7);
    }
    return types;
}

class PackedObjects : public testing::TestWithParam<RepackCase> {};

TEST_P(PackedObjects, ReadLikeGit)
{
    GitFixture fixture;
    makeHistory(fixture);
    fixture.gitBytes(QStringLiteral("repo"), GetParam().arguments);
    // Removes loose copies of packed objects, so that the reads below have nothing but the pack to
    // come from.
    fixture.gitBytes(QStringLiteral("repo"), {QStringLiteral("prune-packed")});
    ASSERT_FALSE(hasLooseObjects(fixture));
    // The packs really hold deltas of the kind the row is about.
    const QString index = QDir(fixture.path(QStringLiteral("repo/.git/objects/pack")))
                              .entryInfoList({QStringLiteral("*.idx")})
                              .first()
                              .filePath();
    const QByteArray verify =
        fixture.gitBytes(QStringLiteral("repo"), {QStringLiteral("verify-pack"), QStringLiteral("-v"), index});
    // git prints a line for each chain length that occurs. This one shows that some objects can be
    // rebuilt only by applying ten deltas in a row.
    EXPECT_TRUE(verify.contains("chain length = 10")) << verify.right(400).toStdString();
    // Comparing the whole set also fails when the pack mixes both kinds or holds no deltas.
    EXPECT_EQ(deltaTypes(index, verify), QSet<int>{GetParam().deltaType});
    expectEveryObjectMatchesGit(fixture);
}

// With -a everything goes into one pack, -d drops the packs this replaces and -f computes the
// deltas afresh. An offset delta gives the distance back to its base in the same pack, while a
// reference delta names the base by id; the "-c" setting must stand before the subcommand to take
// effect.
const RepackCase repackCases[] = {
    {"OffsetDeltas", {QStringLiteral("repack"), QStringLiteral("-adf")}, 6},
    {"RefDeltas",
     {QStringLiteral("-c"), QStringLiteral("repack.useDeltaBaseOffset=false"), QStringLiteral("repack"),
      QStringLiteral("-adf")},
     7},
    {"AggressiveGc", {QStringLiteral("gc"), QStringLiteral("--aggressive"), QStringLiteral("--prune=now")}, 6},
};

INSTANTIATE_TEST_SUITE_P(GitObjects, PackedObjects, testing::ValuesIn(repackCases),
                         [](const auto& info) { return info.param.name; });

// A checkout "clone" that borrows the objects of the packed "repo", made in
// one of the ways git offers, with a commit of its own.
struct BorrowingCase {
    std::string name;
    // Runs once "repo" is packed and must leave a checkout named "clone" that the test can commit
    // to.
    std::function<void(GitFixture&)> borrow;
};

// A repository on main with no objects of its own yet, whose alternates
// file names `entry`.
void initBorrowing(const GitFixture& fixture, const QString& folder, const QByteArray& entry)
{
    fixture.init(folder);
    // Written before the ref, because update-ref refuses an id whose object it cannot find, and
    // the new repository has that commit only through this file. An empty entry works only if the
    // objects are lent some other way, such as the environment variable.
    fixture.write(folder + QStringLiteral("/.git/objects/info/alternates"), entry);
    fixture.git(folder, {QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"),
                         fixture.git(QStringLiteral("repo"), {QStringLiteral("rev-parse"), QStringLiteral("main")})});
    // Fills index and working tree from the borrowed commit; without it the next commit would
    // record the files of "repo" as deleted.
    fixture.git(folder, {QStringLiteral("reset"), QStringLiteral("--quiet"), QStringLiteral("--hard")});
}

const BorrowingCase borrowingCases[] = {
    {"CloneShared",
     [](GitFixture& fixture) {
         fixture.git(fixture.root(), {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--shared"),
                                      QStringLiteral("repo"), QStringLiteral("clone")});
     }},
    {"CloneReference",
     [](GitFixture& fixture) {
         fixture.git(fixture.root(),
                     {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--reference"),
                      QStringLiteral("repo"), QStringLiteral("file://") + fixture.path(QStringLiteral("repo")),
                      QStringLiteral("clone")});
     }},
    // Taken from the objects folder holding the file, among comments and
    // blank lines.
    {"RelativeEntry",
     [](GitFixture& fixture) {
         // From clone/.git/objects three steps up lead to the folder holding both repositories,
         // and from there down into "repo".
         initBorrowing(fixture, QStringLiteral("clone"), "# borrowed\n\n../../../repo/.git/objects\n");
     }},
    {"QuotedEntry",
     [](GitFixture& fixture) {
         // An entry in double quotes uses C-style escapes. Octal 145 is 101, the letter "e", so
         // "obj", the escape and "cts" spell "objects".
         initBorrowing(fixture, QStringLiteral("clone"),
                       '"' + QFile::encodeName(fixture.path(QStringLiteral("repo/.git/obj"))) + "\\145cts\"\n");
     }},
    // The clone borrows from a clone that borrows from the repository.
    {"Chained",
     [](GitFixture& fixture) {
         fixture.git(fixture.root(), {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--shared"),
                                      QStringLiteral("repo"), QStringLiteral("middle")});
         // A commit of its own in the middle means the clone needs objects from both repositories,
         // so following just one step of the chain is not enough.
         fixture.write(QStringLiteral("middle/middle.txt"), "middle\n");
         fixture.commit(QStringLiteral("middle"), QStringLiteral("in the middle"));
         fixture.git(fixture.root(), {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--shared"),
                                      QStringLiteral("middle"), QStringLiteral("clone")});
     }},
    {"EnvironmentVariable",
     [](GitFixture& fixture) {
         const QString objects = fixture.path(QStringLiteral("repo/.git/objects"));
         // Set for the fixture and, on the next line, for this process, where GitRepository runs.
         // The first folder does not exist, so the row also shows that such an entry does not hide
         // the one after it.
         fixture.set(QStringLiteral("GIT_ALTERNATE_OBJECT_DIRECTORIES"), QStringLiteral("/gone:") + objects);
         qputenv("GIT_ALTERNATE_OBJECT_DIRECTORIES", QFile::encodeName(QStringLiteral("/gone:") + objects));
         initBorrowing(fixture, QStringLiteral("clone"), {});
     }},
};

class BorrowedObjects : public testing::TestWithParam<BorrowingCase> {
protected:
    // The variable belongs to the whole process and would lend these objects to later tests.
    // TearDown runs even when an ASSERT has ended the test early.
    void TearDown() override { qunsetenv("GIT_ALTERNATE_OBJECT_DIRECTORIES"); }
};

TEST_P(BorrowedObjects, ReadLikeGit)
{
    GitFixture fixture;
    makeHistory(fixture);
    fixture.gitBytes(QStringLiteral("repo"), {QStringLiteral("repack"), QStringLiteral("-adq")});
    GetParam().borrow(fixture);
    // This commit is written to the clone's own store, so the comparison covers own and borrowed
    // objects side by side.
    fixture.write(QStringLiteral("clone/own.txt"), "own\n");
    const QString head = fixture.commit(QStringLiteral("clone"), QStringLiteral("own"));
    expectEveryObjectMatchesGit(fixture, QStringLiteral("clone"));
    auto repository = GitRepository::open(fixture.path(QStringLiteral("clone")));
    ASSERT_TRUE(repository.has_value());
    QStringList log;
    // At most 92 commits exist here, the 90 of the history, one in the middle and this one, so the
    // limit of 200 never cuts the list short.
    for (const GitRepository::LogEntry& entry : (*repository)->log(*ObjectID::fromHex(QStringView(head)), 200))
        log << entry.id.hex();
    EXPECT_EQ(log.join(u'\n'),
              fixture.git(QStringLiteral("clone"), {QStringLiteral("log"), QStringLiteral("--format=%H")}));
}

INSTANTIATE_TEST_SUITE_P(GitObjects, BorrowedObjects, testing::ValuesIn(borrowingCases),
                         [](const auto& info) { return info.param.name; });

// git goes on without a folder it cannot borrow from and then misses its
// objects; the reason is said rather than a missing object.
TEST(GitObjects, AGoneFolderItBorrowsFromIsSaidAsSuch)
{
    GitFixture fixture;
    fixture.init(QStringLiteral("repo"));
    fixture.write(QStringLiteral("repo/a.txt"), "a\n");
    const QString head = fixture.commit(QStringLiteral("repo"));
    fixture.git(fixture.root(), {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--shared"),
                                 QStringLiteral("repo"), QStringLiteral("clone")});
    const QString objects = fixture.path(QStringLiteral("repo/.git/objects"));
    // A shared clone copies no objects, so once this folder is renamed the commit cannot be found
    // under any path the clone knows.
    ASSERT_TRUE(QDir().rename(objects, objects + QStringLiteral(" moved")));
    const GitFixture::Output git = fixture.run(QStringLiteral("clone"), {QStringLiteral("log")});
    EXPECT_NE(git.status, 0);
    EXPECT_TRUE(git.stderr.contains(objects + QStringLiteral(" does not exist"))) << git.stderr.toStdString();

    auto repository = GitRepository::open(fixture.path(QStringLiteral("clone")));
    // Opening still succeeds; the absent folder shows only when an object is asked for.
    ASSERT_TRUE(repository.has_value());
    const auto commit = (*repository)->object(*ObjectID::fromHex(QStringView(head)));
    ASSERT_FALSE(commit.has_value());
    EXPECT_EQ(commit.error(), GitError::missingAlternate(objects));
    EXPECT_EQ(commit.error().message(), QStringLiteral("Could not read the repository: it borrows objects from ") +
                                            objects + QStringLiteral(", which does not exist."));
}

TEST(GitObjects, MissingObjectNamesItsShortId)
{
    GitFixture fixture;
    fixture.init(QStringLiteral("repo"));
    auto repository = GitRepository::open(fixture.path(QStringLiteral("repo")));
    ASSERT_TRUE(repository.has_value());
    // A well-formed id, so the failure comes from the lookup and not from parsing. The message
    // keeps its first seven digits.
    const auto id = *ObjectID::fromHex(QByteArrayView("0123456789abcdef0123456789abcdef01234567"));
    const auto object = (*repository)->object(id);
    ASSERT_FALSE(object.has_value());
    EXPECT_EQ(object.error(), GitError::missingObject(id));
    EXPECT_EQ(object.error().message(), QStringLiteral("Object 0123456 is not in this repository."));
}

// The cache is observable by removing a file after reading it: the object
// still reads until an insertion finds the part of the cache it lies in full
// and empties it. Ids with the same first byte share that part.
TEST(GitObjects, CacheServesRepeatsAndEmptiesPastItsLimit)
{
    GitFixture fixture;
    fixture.init(QStringLiteral("repo"));
    const auto idOf = [](int i) { return ObjectID::forBlob(QByteArray::number(i) + '\n'); };
    // Collects 18 numbers whose blob ids start with the same byte, 0 itself among them. About one
    // id in 256 fits, so the search runs through a few thousand numbers.
    QList<int> sharing{0};
    for (int i = 1; sharing.size() < 18; ++i)
        if (idOf(i).bytes()[0] == idOf(0).bytes()[0])
            sharing.append(i);
    // The content must be byte for byte what idOf hashes, newline included, or the ids would name
    // objects that were never added.
    for (const int i : sharing)
        fixture.write(QStringLiteral("repo/file%1.txt").arg(i), QByteArray::number(i) + '\n');
    fixture.git(QStringLiteral("repo"), {QStringLiteral("add"), QStringLiteral(".")});
    auto repository = GitRepository::open(fixture.path(QStringLiteral("repo")));
    ASSERT_TRUE(repository.has_value());
    // This read puts the object into the cache and has to come before its file is removed.
    const auto first = (*repository)->object(idOf(0));
    ASSERT_TRUE(first.has_value());
    const QString hex = idOf(0).hex();
    ASSERT_TRUE(
        QFile::remove(fixture.path(QStringLiteral("repo/.git/objects/") + hex.first(2) + u'/' + hex.sliced(2))));

    // Sixteen more reads bring the shared part to 17 entries. The 18th object, read further down,
    // finds it full and empties it, after which number 0 is looked for on disk and is gone.
    for (qsizetype at = 1; at <= 16; ++at)
        ASSERT_TRUE((*repository)->object(idOf(sharing[at])).has_value());
    EXPECT_EQ((*repository)->object(idOf(0)), first) << "17 entries: still cached";

    ASSERT_TRUE((*repository)->object(idOf(sharing[17])).has_value());
    const auto gone = (*repository)->object(idOf(0));
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().kind(), GitError::Kind::missingObject);
}

} // namespace
