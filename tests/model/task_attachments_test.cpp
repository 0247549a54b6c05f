/*
 * Runs TaskAttachments against an opened bench store and real files in temporary folders. The
 * shared fixture inserts a project and one task, writes source files to pick, and attaches them
 * through TaskAttachments::add, so a test can check both the row in the context and the copy on
 * disk. Added rows stay unsaved until a test calls saveBench, which the tests on repeats and on
 * clearing rely on. The clearing tests hand clearOrphans a folder of their own, lay out rows and
 * entries by hand, and compare what remains, along with the log lines and the deletion records.
 */
#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/bench_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "model/tombstone.h"
#include "platform/log_ring.h"
#include "platform/uuid_text.h"
#include "support/case_name.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;

// A fixed UTC time for the rows built by hand, so nothing in them depends on the clock or the
// local zone.
const QDateTime created(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);

// Keeps the order of the list, so comparing the result with expected names checks the sorting as
// well.
QStringList namesOf(const QList<TaskFile*>& files)
{
    QStringList names;
    for (const TaskFile* file : files)
        names << file->name();
    return names;
}

// How many lines the attachments area has logged so far.
qsizetype attachmentLogCount()
{
    // Lines logged earlier are counted too, so a number means something only against one taken
    // before the call under test.
    return std::ranges::count_if(LogRing::lines(),
                                 [](const LogRing::Line& line) { return line.category == u"attachments"; });
}

// The members are built before SetUp runs, so the store is already open when SetUp inserts into
// it. googletest makes a new fixture object for each test, so the context, the source folder and
// the counter start afresh.
class AttachmentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the tests make any calls that may log, since those on carrying and
        // clearing count the lines of this ring.
        LogRing::install();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null context.
        ASSERT_TRUE(context);
        project = context->insert(ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::building, QString(), created,
                                                             std::nullopt, QString()));
        task = makeTask(u"Glaze the bowls"_s);
    }

    // The task is inserted but not saved. Tests that need it in the store call saveBench
    // afterwards.
    ProjectTask* makeTask(const QString& title)
    {
        ProjectTask* made = context->insert(ModelObject::make<ProjectTask>(
            title, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt, std::nullopt, created, 1.0));
        made->setProject(project);
        return made;
    }

    // A file to pick, in a folder of its own so that names may repeat.
    QString source(const QString& name, const QByteArray& bytes = "some bytes")
    {
        // The counter goes up before use, so picking a.png twice in a new fixture gives 1/a.png
        // and 2/a.png: two paths with one file name, which is what a clash needs.
        const QString folder = sources.filePath(QString::number(++sourceCount));
        QDir().mkpath(folder);
        QFile file(folder + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The path is taken first, then the QFile is destroyed, which flushes and closes it. The
        // caller can therefore read the full bytes at once.
        return file.fileName();
    }

    // Writes one source per name and adds them all in a single call, to the fixture's task when
    // `to` is null. The files come back in the order of the names, but under the names they were
    // stored with, which differ from those asked for after a clash.
    QList<TaskFile*> attach(const QStringList& names, ProjectTask* to = nullptr)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << source(name);
        auto added = TaskAttachments::add(paths, (to ? to : task)->id(), *context);
        EXPECT_TRUE(added.has_value()) << (added ? "" : qPrintable(added.error().message()));
        // A failed add has been reported by the check above, and the caller then gets an empty
        // list.
        return added.value_or(QList<TaskFile*>{});
    }

    QTemporaryDir sources;
    int sourceCount = 0;
    std::unique_ptr<ModelContext> context = openBench();
    Project* project = nullptr;
    ProjectTask* task = nullptr;
};

// Unique names.

struct UniqueNameCase {
    const char* name;
    QString wanted;
    QSet<QString> taken;
    QString stored;
};

// Needs no store and no disk: uniqueName is given just the wanted name and the set of names
// already taken.
class UniqueName : public testing::TestWithParam<UniqueNameCase> {};

TEST_P(UniqueName, NumbersTheBaseUntilTheNameIsFree)
{
    EXPECT_EQ(TaskAttachments::uniqueName(GetParam().wanted, GetParam().taken), GetParam().stored);
}

// Numbering starts at 2 and goes before the extension, which begins at the last dot:
// archive.tar.gz splits into archive.tar and .gz and becomes archive.tar 2.gz. A dot at the very
// start opens no extension, so .env counts as all base and becomes .env 2. Names are compared
// exactly, so Report.pdf is free beside report.pdf.
INSTANTIATE_TEST_SUITE_P(
    Names, UniqueName,
    testing::Values(UniqueNameCase{"Free", u"report.pdf"_s, {u"notes.md"_s}, u"report.pdf"_s},
                    UniqueNameCase{"Taken", u"report.pdf"_s, {u"report.pdf"_s}, u"report 2.pdf"_s},
                    UniqueNameCase{
                        "SecondTaken", u"report.pdf"_s, {u"report.pdf"_s, u"report 2.pdf"_s}, u"report 3.pdf"_s},
                    UniqueNameCase{"NoExtension", u"README"_s, {u"README"_s}, u"README 2"_s},
                    UniqueNameCase{"LastDotOnly", u"archive.tar.gz"_s, {u"archive.tar.gz"_s}, u"archive.tar 2.gz"_s},
                    UniqueNameCase{"LetterCaseCounts", u"Report.pdf"_s, {u"report.pdf"_s}, u"Report.pdf"_s},
                    UniqueNameCase{"LeadingDotStartsNoExtension", u".env"_s, {u".env"_s}, u".env 2"_s}),
    CaseName());

// Copying in.

TEST_F(AttachmentsTest, AddCopiesEachSourceWithItsSizeAndDigest)
{
    const QString picked = source(u"glaze.txt"_s, "abc");
    const QString empty = source(u"empty.log"_s, QByteArray());

    const auto added = TaskAttachments::add({picked, empty}, task->id(), *context);

    ASSERT_TRUE(added.has_value());
    ASSERT_EQ(added->size(), 2);
    const TaskFile* glaze = added->at(0);
    EXPECT_EQ(glaze->name(), u"glaze.txt"_s);
    EXPECT_EQ(glaze->taskID(), task->id());
    EXPECT_EQ(glaze->bytes(), 3);
    // The SHA-256 of the three bytes "abc" in lower-case hex, written out so that the expected
    // value does not come from the code under test.
    EXPECT_EQ(glaze->sha256(), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    // Each copy lies in a folder named by its row's id, so files of different tasks can share a
    // name without overwriting one another.
    EXPECT_EQ(TaskAttachments::path(*glaze), TaskAttachments::root() + u'/' + uuidText(glaze->id()) + u"/glaze.txt"_s);
    EXPECT_EQ(readAll(TaskAttachments::path(*glaze)), "abc");
    EXPECT_TRUE(QFileInfo::exists(picked)) << "the picked file stays where it is";

    const TaskFile* nothing = added->at(1);
    EXPECT_EQ(nothing->bytes(), 0);
    // The SHA-256 of no input at all: an empty file still gets a real digest, not an empty text.
    EXPECT_EQ(nothing->sha256(), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);
    // The rows are inserted but not yet saved, so storing them is left to the caller of add.
    EXPECT_EQ(context->insertedObjects().count(glaze), 1) << "the new rows are in the context";
}

TEST_F(AttachmentsTest, AddGivesClashingNamesANumberAmongTheTasksOwnFiles)
{
    // These two names are taken for the fixture's task. The a.png of the other task must not count
    // against it.
    attach({u"report.pdf"_s, u"notes.md"_s});
    attach({u"a.png"_s}, makeTask(u"Another task"_s));

    // Names given out earlier in the same call count as taken: the first a.png is free, and the
    // second then becomes a 2.png. Notes.md keeps its name because notes.md differs in letter
    // case.
    const QList<TaskFile*> added = attach({u"report.pdf"_s, u"a.png"_s, u"a.png"_s, u"Notes.md"_s});

    EXPECT_EQ(namesOf(added), (QStringList{u"report 2.pdf"_s, u"a.png"_s, u"a 2.png"_s, u"Notes.md"_s}));
    for (const TaskFile* file : added)
        EXPECT_TRUE(QFileInfo(TaskAttachments::path(*file)).isFile()) << qPrintable(file->name());
}

TEST_F(AttachmentsTest, AddSkipsFoldersMissingFilesAndRelativePaths)
{
    const QString folder = sources.filePath(u"a folder"_s);
    QDir().mkpath(folder);

    // Of the five paths, the folder, the missing file and the relative path are passed over
    // without failing the call, and the other two keep their order.
    const auto added = TaskAttachments::add(
        {folder, source(u"one.txt"_s), sources.filePath(u"missing.txt"_s), u"relative.txt"_s, source(u"two.txt"_s)},
        task->id(), *context);

    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(namesOf(*added), (QStringList{u"one.txt"_s, u"two.txt"_s}));
}

TEST_F(AttachmentsTest, DigestStreamsFilesLargerThanOneChunk)
{
    // 1024 * 1024 * 5 / 2 is 2,621,440 bytes, or two and a half MiB.
    QByteArray bytes(1024 * 1024 * 5 / 2, '\0');
    // The values repeat every 251 bytes. As 251 is an odd prime, no block with a power of two for
    // its size is a whole number of repeats, so blocks of that kind read twice or in the wrong
    // order would change the digest.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    const QString path = source(u"large.bin"_s, bytes);

    const auto digest = TaskAttachments::digest(path);

    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(*digest, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_FALSE(TaskAttachments::digest(sources.filePath(u"missing.bin"_s)).has_value());
}

// Listing and finding.

TEST_F(AttachmentsTest, FilesListsTheTasksLiveFilesInFileManagerOrder)
{
    const QList<TaskFile*> added = attach({u"file10.txt"_s, u"File2.txt"_s, u"file1.txt"_s, u"gone.txt"_s});
    attach({u"file3.txt"_s}, makeTask(u"Another task"_s));
    // The removal is not saved, yet files and allFiles must leave the row out already: five were
    // attached, so four remain.
    context->remove(added.last());

    // Letter case is ignored and digits compare as numbers. A plain comparison of characters would
    // put File2.txt first, since capitals sort before small letters.
    EXPECT_EQ(namesOf(TaskAttachments::files(task->id(), *context)),
              (QStringList{u"file1.txt"_s, u"File2.txt"_s, u"file10.txt"_s}));
    EXPECT_EQ(TaskAttachments::allFiles(*context).size(), 4);
}

TEST_F(AttachmentsTest, FindTakesAnIdThenTheExactNameThenTheNameInAnyCase)
{
    const QList<TaskFile*> added = attach({u"notes.md"_s, u"NOTES.txt"_s, u"notes.txt"_s});
    // This name reads as an id, but no row has that id, so find has to go on to the names instead
    // of giving up.
    const QString uuidName = uuidText(QUuid::createUuid());
    TaskFile* namedLikeAnId = attach({uuidName}).first();
    const QUuid id = added[0]->id();

    EXPECT_EQ(TaskAttachments::find(uuidText(id), task->id(), *context), added[0]);
    EXPECT_EQ(TaskAttachments::find(uuidText(id).toLower(), task->id(), *context), added[0]);
    EXPECT_EQ(TaskAttachments::find(uuidName, task->id(), *context), namedLikeAnId);
    // No file is called exactly NOTES.MD, so the match in any case decides.
    EXPECT_EQ(TaskAttachments::find(u"NOTES.MD"_s, task->id(), *context), added[0]);
    // NOTES.txt and notes.txt are equal when case is ignored. Each must still be found by its own
    // spelling, so the exact name has to be tried first.
    EXPECT_EQ(TaskAttachments::find(u"notes.txt"_s, task->id(), *context), added[2]);
    EXPECT_EQ(TaskAttachments::find(u"NOTES.txt"_s, task->id(), *context), added[1]);
    // Part of a name matches nothing; the extension has to be given.
    EXPECT_EQ(TaskAttachments::find(u"notes"_s, task->id(), *context), nullptr);
    // Even a valid id is found only through the task that owns the file.
    EXPECT_EQ(TaskAttachments::find(uuidText(id), makeTask(u"Another task"_s)->id(), *context), nullptr);
}

// Names that are not one path component.

struct BadNameCase {
    const char* name;
    QString fileName;
};

class AttachmentName : public testing::TestWithParam<BadNameCase> {};

TEST_P(AttachmentName, IsRefusedAndNeverLeadsOutOfTheFilesFolder)
{
    // The row is never inserted and nothing is written to disk, because location and path work
    // from its id and name alone.
    const auto file = ModelObject::make<TaskFile>(QUuid::createUuid(), GetParam().fileName, 0, QString(), created);
    const QString folder = TaskAttachments::root() + u'/' + uuidText(file->id());

    // location refuses a bad name, whereas path still returns something, and the checks below pin
    // that to an entry directly inside the row's own folder.
    EXPECT_FALSE(TaskAttachments::location(*file).has_value());
    const QString path = TaskAttachments::path(*file);
    // An already clean path has no dot components, doubled slashes or trailing slash, so the
    // parent compared next is the real one.
    EXPECT_EQ(QDir::cleanPath(path), path);
    EXPECT_EQ(QFileInfo(path).path(), folder);
    EXPECT_FALSE(path.contains(QChar(0)));
}

// From a row's folder, ../../../.bashrc would climb above the attachments root. The last case
// hides its slash behind a NUL character, where code that stops at the first NUL would see just
// notes.txt.
INSTANTIATE_TEST_SUITE_P(Names, AttachmentName,
                         testing::Values(BadNameCase{"Empty", QString()}, BadNameCase{"Dot", u"."_s},
                                         BadNameCase{"DotDot", u".."_s}, BadNameCase{"Climbing", u"../../../.bashrc"_s},
                                         BadNameCase{"Nested", u"inner/notes.txt"_s},
                                         BadNameCase{"Absolute", u"/etc/passwd"_s},
                                         BadNameCase{"TrailingSlash", u"notes/"_s},
                                         BadNameCase{"Nul", u"notes.txt"_s + QChar(0) + u"/../x"_s}),
                         CaseName());

// Leading dots, spaces, letters outside ASCII and a backslash do not make a name unusable; only
// the whole names "." and ".." are special. For a name that is accepted, path and location must
// agree.
TEST(AttachmentNames, OddButSingleComponentsAreKept)
{
    for (const QString& name : {u"..notes"_s, u"..."_s, u" spaced .txt"_s, u"glasur-ü.png"_s, u"back\\slash"_s}) {
        const auto file = ModelObject::make<TaskFile>(QUuid::createUuid(), name, 0, QString(), created);
        const auto location = TaskAttachments::location(*file);
        ASSERT_TRUE(location.has_value()) << qPrintable(name);
        EXPECT_EQ(*location, TaskAttachments::root() + u'/' + uuidText(file->id()) + u'/' + name);
        EXPECT_EQ(TaskAttachments::path(*file), *location);
    }
}

// Removing and carrying.

TEST_F(AttachmentsTest, RemoveDiscardsTheFolderThenDeletesTheRow)
{
    TaskFile* file = attach({u"kiln.log"_s}).first();
    const QString folder = QFileInfo(TaskAttachments::path(*file)).path();

    ASSERT_TRUE(TaskAttachments::remove(*file, *context).has_value());

    // The folder named by the row's id has to go along with the copy inside it.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(file->isDeleted());
    EXPECT_TRUE(TaskAttachments::files(task->id(), *context).isEmpty());
}

TEST_F(AttachmentsTest, CarryCopiesThePresentFilesToTheNewTask)
{
    const QList<TaskFile*> old = attach({u"a.png"_s, u"b.txt"_s, u"lost.txt"_s});
    // Only the copy is deleted here. Its row and folder stay, so carry meets a live row with
    // nothing to copy.
    ASSERT_TRUE(QFile::remove(TaskAttachments::path(*old[2])));
    ProjectTask* next = makeTask(u"Next repeat"_s);

    TaskAttachments::carry(task->id(), next->id(), *context);

    const QList<TaskFile*> carried = TaskAttachments::files(next->id(), *context);
    ASSERT_EQ(namesOf(carried), (QStringList{u"a.png"_s, u"b.txt"_s}));
    // Both lists run a.png, b.txt, so one index pairs each copy with its original. Size, digest
    // and bytes match, while id and path must differ, or removing one task's file would take the
    // other's copy too.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(carried[i]->id(), old[i]->id());
        EXPECT_EQ(carried[i]->bytes(), old[i]->bytes());
        EXPECT_EQ(carried[i]->sha256(), old[i]->sha256());
        EXPECT_NE(TaskAttachments::path(*carried[i]), TaskAttachments::path(*old[i]));
        EXPECT_EQ(readAll(TaskAttachments::path(*carried[i])), readAll(TaskAttachments::path(*old[i])));
    }
    EXPECT_EQ(TaskAttachments::files(task->id(), *context).size(), 3) << "the old task keeps its rows";
}

TEST_F(AttachmentsTest, CarryFromFilesMissingOnDiskAddsAndLogsNothing)
{
    // This time the whole folders go, so there is nothing to carry for any row.
    for (const TaskFile* file : attach({u"a.png"_s, u"b.txt"_s}))
        ASSERT_TRUE(QDir(QFileInfo(TaskAttachments::path(*file)).path()).removeRecursively());
    ProjectTask* next = makeTask(u"Next repeat"_s);
    // Taken right before the call, so that only lines logged by carry can make a difference.
    const qsizetype logged = attachmentLogCount();

    TaskAttachments::carry(task->id(), next->id(), *context);

    EXPECT_TRUE(TaskAttachments::files(next->id(), *context).isEmpty());
    EXPECT_EQ(attachmentLogCount(), logged);
}

TEST(RepeatingTaskAttachments, TheNextRepeatGetsCopiesOfItsOwn)
{
    // Declared before the context, so the store is closed before its folder is deleted: locals are
    // destroyed in reverse order.
    QTemporaryDir folder;
    QTemporaryDir sources;
    auto context = openBench(folder.filePath(u"bench.store"_s));
    ASSERT_TRUE(context);
    Project* project = context->insert(
        ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::ongoing, QString(), created, std::nullopt, QString()));
    ProjectTask* task =
        context->insert(ModelObject::make<ProjectTask>(u"Clean the kiln"_s, QString(), TaskColumn::doing,
                                                       Priority::medium, NextKind::doIt, std::nullopt, created, 1.0));
    task->setProject(project);
    task->setRepeatsEvery(7);
    QStringList picked;
    for (const QString& name : {u"checklist.md"_s, u"photo.jpg"_s}) {
        QFile file(sources.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        picked << file.fileName();
    }
    ASSERT_TRUE(TaskAttachments::add(picked, task->id(), *context).has_value());
    ASSERT_TRUE(saveBench(*context).has_value());

    // Moving a repeating task to done and saving must leave exactly one more task, the next
    // repeat, with the attachments already copied to it.
    task->setColumn(TaskColumn::done);
    ASSERT_TRUE(saveBench(*context).has_value());

    const auto next = context->fetch<ProjectTask>([task](const ProjectTask& t) { return &t != task; });
    ASSERT_TRUE(next.has_value());
    ASSERT_EQ(next->size(), 1);
    const QList<TaskFile*> old = TaskAttachments::files(task->id(), *context);
    const QList<TaskFile*> copies = TaskAttachments::files(next->first()->id(), *context);
    ASSERT_EQ(namesOf(copies), (QStringList{u"checklist.md"_s, u"photo.jpg"_s}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copies[i]->id(), old[i]->id());
        // Each source was filled with its own name, so this also shows that no two files were
        // swapped.
        EXPECT_EQ(readAll(TaskAttachments::path(*copies[i])), old[i]->name().toUtf8());
        EXPECT_FALSE(context->insertedObjects().contains(copies[i])) << "the same save stored the copies' rows";
    }
}

// The clearing at launch. These lay out their own attachments folder, so they
// can see exactly what stays.

class ClearOrphansTest : public AttachmentsTest {
protected:
    // A row of `owner` with its folder and copy in the test's folder.
    TaskFile* fileOf(const QUuid& owner, const QString& name = u"copy.bin"_s)
    {
        // The owner may be an id that no task has. The size of 4 matches the bytes "data" that
        // makeEntry writes.
        TaskFile* file = context->insert(ModelObject::make<TaskFile>(owner, name, 4, QString(), created));
        makeEntry(uuidText(file->id()) + u'/' + name);
        return file;
    }

    QString entry(const QString& name) const { return folder.filePath(name); }

    // Creates the parent folders first, so a path such as tmp/inner.txt works as well as a bare
    // name.
    void makeEntry(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(entry(relative)).path());
        QFile file(entry(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }

    QStringList entries() const
    {
        // Hidden entries are included, so .DS_Store is not missed, and sorting by name lets two
        // listings be compared directly.
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A failed count gives -1, which no real count can be.
    qsizetype tombstoneCount() const { return context->count<Tombstone>().value_or(-1); }

    QTemporaryDir folder;
};

// A row whose task is not here is no deletion the user made: it stays with
// its copy, records nothing for the sync, and is the task's again when the
// task comes back (as a pull brings it, unstamped).
TEST_F(ClearOrphansTest, KeepsRowsWhoseTaskIsNotHereAndWhatTheStoreNeverKnew)
{
    TaskFile* kept = fileOf(task->id());
    const QUuid gone = QUuid::createUuid();
    TaskFile* waiting = fileOf(gone);
    fileOf(gone);
    ASSERT_TRUE(saveBench(*context).has_value());
    const qsizetype tombstones = tombstoneCount();
    // A store set aside leaves its files' folders, and a person may put
    // anything here: the store in use never had them.
    const QString unknown = uuidText(QUuid::createUuid());
    makeEntry(unknown + u"/left.bin"_s);
    makeEntry(u"notes.txt"_s);
    makeEntry(u"tmp/inner.txt"_s);
    makeEntry(u".DS_Store"_s);
    const qsizetype logged = attachmentLogCount();

    TaskAttachments::clearOrphans(*context, folder.path());

    EXPECT_EQ(TaskAttachments::allFiles(*context).size(), 3);
    EXPECT_EQ(tombstoneCount(), tombstones) << "no deletion goes to the account";
    EXPECT_FALSE(context->hasChanges());
    const QStringList left = entries();
    EXPECT_TRUE(left.contains(uuidText(kept->id())));
    EXPECT_TRUE(left.contains(uuidText(waiting->id())));
    EXPECT_TRUE(left.contains(unknown));
    EXPECT_TRUE(QFile::exists(entry(unknown + u"/left.bin"_s)));
    // One line for all the waiting rows and one for all the unknown entries, not one for each.
    ASSERT_EQ(attachmentLogCount(), logged + 2);
    EXPECT_EQ(LogRing::lines().at(LogRing::lines().size() - 2).message,
              u"Kept 2 attachments whose task is not here; they come back with it"_s);
    EXPECT_EQ(LogRing::lines().last().message, u"Kept what belongs to no file of this bench in "_s + folder.path());

    auto* back = context->insert(ModelObject::make<ProjectTask>(
        u"Back"_s, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt, std::nullopt, created, 2.0));
    // Taking over the missing id is all it needs to own the two waiting rows again, since they
    // refer to their task by id.
    back->setId(gone);
    ASSERT_TRUE(context->save());
    TaskAttachments::clearOrphans(*context, folder.path());
    const QList<TaskFile*> itsFiles = TaskAttachments::files(gone, *context);
    ASSERT_EQ(itsFiles.size(), 2) << "the task came back with its attachments";
    for (const TaskFile* file : itsFiles)
        EXPECT_TRUE(QFile::exists(entry(uuidText(file->id()) + u"/copy.bin"_s)));
}

TEST_F(ClearOrphansTest, RowsDeletedWithTheirTaskOnlyLoseTheirFoldersAndLogNothing)
{
    TaskFile* kept = fileOf(task->id());
    TaskFile* deleted = fileOf(task->id());
    // Read while the row is still live, because the name is needed after its deletion has been
    // saved.
    const QString deletedFolder = uuidText(deleted->id());
    ASSERT_TRUE(saveBench(*context).has_value());
    context->remove(deleted);
    ASSERT_TRUE(saveBench(*context).has_value());
    // Saving the deletion leaves the folder on disk; it is clearOrphans that takes it away.
    ASSERT_TRUE(entries().contains(deletedFolder));
    const qsizetype logged = attachmentLogCount();

    TaskAttachments::clearOrphans(*context, folder.path());

    EXPECT_EQ(entries(), QStringList{uuidText(kept->id())});
    EXPECT_EQ(attachmentLogCount(), logged);
}

// With no live task left at all, nothing is cleared, whatever the rows and the folder hold.
TEST_F(ClearOrphansTest, WithNoTasksLeavesEveryRowAndFolderInPlace)
{
    context->remove(task);
    fileOf(QUuid::createUuid());
    ASSERT_TRUE(saveBench(*context).has_value());
    makeEntry(u"notes.txt"_s);
    const QStringList before = entries();

    TaskAttachments::clearOrphans(*context, folder.path());

    EXPECT_EQ(TaskAttachments::allFiles(*context).size(), 1);
    EXPECT_EQ(entries(), before);
}

TEST(ClearOrphans, WithoutTheFileRowsInTheStoreTouchesNothingOnDisk)
{
    // A store opened with this shorter schema has no place for file rows, so it cannot tell which
    // folders belong to one.
    QList<const EntityDescription*> withoutFiles = benchSchema();
    withoutFiles.removeAll(&TaskFile::entityDescription());
    auto context = ModelContext::open({StoreConfiguration{u"bench"_s, QString(), withoutFiles}});
    ASSERT_TRUE(context.has_value());
    // With a task present, the rule for a store without tasks cannot be what spares the folder.
    context->get()->insert(ModelObject::make<ProjectTask>(u"Fire"_s, QString(), TaskColumn::todo, Priority::medium,
                                                          NextKind::doIt, std::nullopt, created, 1.0));
    QTemporaryDir folder;
    const QString rowFolder = folder.filePath(uuidText(QUuid::createUuid()));
    ASSERT_TRUE(QDir().mkpath(rowFolder));

    TaskAttachments::clearOrphans(**context, folder.path());

    EXPECT_TRUE(QFileInfo(rowFolder).isDir());
    EXPECT_TRUE(TaskAttachments::files(QUuid::createUuid(), **context).isEmpty());
}

} // namespace
