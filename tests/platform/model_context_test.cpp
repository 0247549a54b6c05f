/*
 * Exercises ModelContext from end to end: tests insert linked objects, change or delete them,
 * save, and then compare what memory says with what a reopened context or a separate SQLite
 * connection finds. Most work on a file in the fixture's temporary folder, while those about
 * behaviour in memory alone pass an empty path. HeldPool stalls the shared thread pool,
 * BackgroundSave collects the outcome of an asynchronous save, and StoreFault makes commits or
 * writes fail on demand. Contexts are closed before their file is opened again, so that only
 * stored data can satisfy the later checks.
 */
#include "shelf_store.h"
#include "store_test_entities.h"

#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"
#include "support/store_fault.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <utility>

namespace {

// One value read straight from the file, as another program would read it.
QVariant storedValue(const QString& path, const QString& sql)
{
    // A failure comes back as text and not as a null value, so a caller that tests isNull() can't
    // mistake it for a stored NULL.
    auto db = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
    if (!db)
        return db.error().message();
    // Declared after db, so the statement is destroyed before the connection it belongs to.
    auto select = (*db)->prepare(sql);
    if (!select)
        return select.error().message();
    // An error while stepping and an empty result both end up as "no row".
    if (!select->step().value_or(false))
        return QStringLiteral("no row");
    return select->column(0);
}

class ModelContextTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each starts with an empty folder of
    // its own.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("test.store")); }
};

TEST_F(ModelContextTest, SavedObjectsAndRelationshipsComeBackOnReopen)
{
    QUuid noteId;
    {
        // The inner scope closes this context before the file is opened again; otherwise the
        // objects checked below could not be told from the ones still in memory.
        auto context = openShelves(path());
        auto shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
        auto first = ModelObject::make<Note>(QStringLiteral("first"));
        first->setWeight(2.5);
        // The odd 123 milliseconds show whether times are stored with more than whole seconds.
        first->setWhen(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC));
        noteId = first->id();
        first->setShelf(shelf); // joins the context through the relationship
        auto second = ModelObject::make<Note>(QStringLiteral("second"));
        // Neither this note nor the badge below is inserted by hand: being linked to a shelf of
        // the context is enough to get them saved.
        second->setShelf(shelf);
        auto badge = ModelObject::make<Badge>();
        badge->setShelf(shelf);
        EXPECT_EQ(first->modelContext(), context.get());
        ASSERT_TRUE(context->save());
    }
    auto context = openShelves(path());
    auto shelves = context->fetch<Shelf>();
    ASSERT_TRUE(shelves);
    ASSERT_EQ(shelves->size(), 1);
    Shelf* shelf = shelves->first();
    EXPECT_EQ(shelf->name(), QStringLiteral("Kitchen"));
    ASSERT_EQ(shelf->notes().size(), 2);
    Note* first = shelf->notes()[0];
    EXPECT_EQ(first->text(), QStringLiteral("first"));
    EXPECT_EQ(first->weight(), 2.5);
    EXPECT_EQ(first->when().toMSecsSinceEpoch(), 1'700'000'000'123);
    EXPECT_EQ(first->id(), noteId);
    EXPECT_EQ(first->shelf(), shelf);
    // The second note never had a weight, and that must come back as absent, not as 0.
    EXPECT_EQ(shelf->notes()[1]->weight(), std::nullopt);
    ASSERT_NE(shelf->badge(), nullptr);
    EXPECT_EQ(shelf->badge()->shelf(), shelf);
    // Loading objects and following their relationships must not count as editing them.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ModelContextTest, AStoreClosedAfterALargeSaveLeavesNoLogForTheNextOpenToRecover)
{
    {
        auto context = openShelves(path());
        auto* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
        // Some megabytes of log: far more than one save of a few edits writes.
        for (int i = 0; i < 20'000; ++i)
            ModelObject::make<Note>(QStringLiteral("note %1 ").arg(i).repeated(8))->setShelf(shelf);
        ASSERT_TRUE(context->save());
        // Guards the premise: unless the log has passed 1 MiB while the store is open, the check
        // after closing would prove little.
        ASSERT_GT(QFileInfo(path() + QStringLiteral("-wal")).size(), 1 << 20);
    }
    // QFileInfo reports size 0 for a missing file too, so a removed log passes as well as an
    // emptied one.
    EXPECT_EQ(QFileInfo(path() + QStringLiteral("-wal")).size(), 0);
    auto reopened = openShelves(path());
    EXPECT_EQ(reopened->count<Note>().value_or(-1), 20'000);
}

// Holds every thread of the shared pool until released, so that work handed
// to the pool waits where a test can see it has not run.
class HeldPool {
public:
    // Queues one blocking task for each thread the pool may run. Work queued afterwards can't
    // start until release() lets these tasks finish.
    HeldPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_release.acquire();
            });
        // Waits until all the tasks have really started. If the pool is still busy with other
        // work, the constructor blocks here until that is done.
        m_started.acquire(m_threads);
    }
    // Frees the pool even when a failed ASSERT leaves the test early; otherwise later users of the
    // pool would wait forever.
    ~HeldPool() { release(); }
    // The queued tasks hold this object's address, so it has to stay where it is.
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void release()
    {
        // The flag makes a second call do nothing, so a test may release early and still let the
        // destructor run.
        if (!std::exchange(m_released, true))
            m_release.release(m_threads);
    }

private:
    const int m_threads;
    QSemaphore m_started, m_release;
    bool m_released = false;
};

TEST_F(ModelContextTest, ASaveCommitsAtOnceAndLeavesWritingItsLogBackIntoTheFileToThePool)
{
    auto context = openShelves(path());
    auto* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
    ASSERT_TRUE(context->save());
    // The size with one saved shelf is the baseline: growth beyond it means that log content has
    // been written back.
    const qint64 before = QFileInfo(path()).size();

    // Declared after context, so on any way out the pool is freed before the context closes.
    HeldPool held;
    // Far more log than SQLite lets grow before it is written back.
    for (int i = 0; i < 20'000; ++i)
        ModelObject::make<Note>(QStringLiteral("note %1 ").arg(i).repeated(24))->setShelf(shelf);
    ASSERT_TRUE(context->save());
    // Read through a second connection, which sees only committed rows, while the pool is still
    // stalled.
    EXPECT_EQ(storedValue(path(), QStringLiteral("SELECT count(*) FROM Note")).toInt(), 20'000)
        << "the save is committed when it returns";
    // The rows are committed but the main file has not grown, so they can only be in the log so
    // far.
    EXPECT_EQ(QFileInfo(path()).size(), before) << "the save itself wrote the log back";

    held.release();
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(path()).size() > before; })) << "the log was never written back";
}

TEST_F(ModelContextTest, InverseSidesStayInStep)
{
    auto context = openShelves(QString());
    Shelf* a = context->insert(ModelObject::make<Shelf>(QStringLiteral("a")));
    Shelf* b = context->insert(ModelObject::make<Shelf>(QStringLiteral("b")));
    Note* note = context->insert(ModelObject::make<Note>(QStringLiteral("n")));

    // Only the note's side is set; the shelf's list has to follow by itself, and on a move the old
    // shelf's list has to let go.
    note->setShelf(a);
    EXPECT_EQ(a->notes(), QList<Note*>{note});
    note->setShelf(b);
    EXPECT_TRUE(a->notes().isEmpty());
    EXPECT_EQ(b->notes(), QList<Note*>{note});

    a->setNotes({note}); // taking it over from b through the list side
    EXPECT_EQ(note->shelf(), a);
    EXPECT_TRUE(b->notes().isEmpty());
    // Emptying the list clears the reference on the note that dropped out of it.
    a->setNotes({});
    EXPECT_EQ(note->shelf(), nullptr);

    Badge* badge = context->insert(ModelObject::make<Badge>());
    badge->setShelf(a);
    b->setBadge(badge); // one-to-one: moving it leaves the first side empty
    EXPECT_EQ(a->badge(), nullptr);
    EXPECT_EQ(b->badge(), badge);
    Badge* other = context->insert(ModelObject::make<Badge>());
    // The place on b is already taken, so the newcomer pushes out the earlier badge, whose own
    // reference must become null.
    other->setShelf(b);
    EXPECT_EQ(badge->shelf(), nullptr);
}

TEST_F(ModelContextTest, DeletionCascadesAndNullifiesButStaysReadableUntilSaved)
{
    auto context = openShelves(path());
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    Note* note = context->insert(ModelObject::make<Note>(QStringLiteral("n")));
    note->setShelf(shelf);
    Tag* tag = context->insert(ModelObject::make<Tag>());
    tag->setShelf(shelf);
    Badge* badge = context->insert(ModelObject::make<Badge>());
    badge->setShelf(shelf);
    ASSERT_TRUE(context->save());

    // The three relationships differ: notes and badge are deleted along with the shelf, while a
    // tag survives and only loses its reference.
    context->remove(shelf);
    // Cascade marks the note and the badge at once, so the stamp sees them.
    EXPECT_TRUE(note->isDeleted());
    EXPECT_TRUE(badge->isDeleted());
    EXPECT_FALSE(tag->isDeleted());
    // The three are the shelf, its note and its badge.
    EXPECT_EQ(context->deletedObjects().size(), 3);
    // Still readable and still in their relationships, but out of the live forms.
    EXPECT_EQ(note->text(), QStringLiteral("n"));
    EXPECT_EQ(shelf->notes().size(), 1);
    EXPECT_TRUE(shelf->liveNotes().isEmpty());
    // The surviving tag's reference is cleared by the save and not by remove(), so until then it
    // still leads to the shelf.
    EXPECT_EQ(tag->shelf(), shelf);
    // A fetch already leaves out the pending deletion, although the row is still in the file and
    // the shelf's full list still shows the note.
    EXPECT_EQ(context->fetch<Note>()->size(), 0);

    ASSERT_TRUE(context->save());
    EXPECT_EQ(tag->shelf(), nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("n")); // held pointers stay valid after the save
    context.reset();

    auto reopened = openShelves(path());
    EXPECT_EQ(reopened->fetch<Shelf>()->size(), 0);
    EXPECT_EQ(reopened->fetch<Note>()->size(), 0);
    EXPECT_EQ(reopened->fetch<Badge>()->size(), 0);
    auto tags = reopened->fetch<Tag>();
    ASSERT_EQ(tags->size(), 1);
    // The cleared reference must have been stored too, not just changed in memory.
    EXPECT_EQ(tags->first()->shelf(), nullptr);
}

TEST_F(ModelContextTest, PendingSetsTrackOnlyRealChanges)
{
    auto context = openShelves(QString());
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    Shelf* untouched = context->insert(ModelObject::make<Shelf>(QStringLiteral("u")));
    EXPECT_EQ(context->insertedObjects().size(), 2);
    ASSERT_TRUE(context->save());
    EXPECT_FALSE(context->hasChanges());

    shelf->setName(QStringLiteral("s")); // the same value is no change
    EXPECT_FALSE(context->hasChanges());
    shelf->setName(QStringLiteral("t"));
    // The second shelf was saved along with this one but not edited, so it must not show up here.
    EXPECT_EQ(context->changedObjects(), QList<ModelObject*>{shelf});
    Q_UNUSED(untouched);

    // Inserted and deleted before any save: no row, and nothing for the stamp.
    Note* transient = context->insert(ModelObject::make<Note>(QStringLiteral("x")));
    // The insertion and the removal cancel out: both sets end up empty, and the save has nothing
    // to do for this note.
    context->remove(transient);
    EXPECT_TRUE(context->deletedObjects().isEmpty());
    EXPECT_TRUE(context->insertedObjects().isEmpty());
    ASSERT_TRUE(context->save());
    EXPECT_EQ(context->fetch<Note>()->size(), 0);
}

TEST_F(ModelContextTest, ChangesArriveAsOneSignalPerTurn)
{
    auto context = openShelves(QString());
    // The plain word is a macro in Qt's headers, hence the trailing underscore.
    int signals_ = 0;
    QObject::connect(context.get(), &ModelContext::changed, context.get(), [&] { ++signals_; });
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    shelf->setName(QStringLiteral("t"));
    context->insert(ModelObject::make<Note>(QStringLiteral("n")))->setShelf(shelf);
    // Two insertions, a rename and a new link have happened by now. The notification waits for the
    // event loop, so it is one turn of the loop that delivers them together.
    QCoreApplication::processEvents();
    EXPECT_EQ(signals_, 1);
}

TEST_F(ModelContextTest, FetchOfATypeNoStoreHoldsFails)
{
    // Shelf has relationships to types that this store doesn't list; opening must work all the
    // same.
    auto context = ModelContext::open(
        {StoreConfiguration{QStringLiteral("only shelves"), QString(), {&Shelf::entityDescription()}}});
    ASSERT_TRUE(context);
    auto notes = (*context)->fetch<Note>();
    ASSERT_FALSE(notes);
    EXPECT_EQ(notes.error().kind(), StoreError::Kind::unknownEntity);
    // Counting fails as well, and does not answer 0, which would look like an empty table.
    EXPECT_FALSE((*context)->count<Note>());
    EXPECT_EQ((*context)->count<Shelf>().value(), 0);
}

TEST_F(ModelContextTest, AnObjectThatNeverJoinsLeavesNoDanglingReference)
{
    auto context = openShelves(QString());
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    {
        // Neither object is inserted, so no context owns them and the local pointers do. The
        // inverse list has to work without a context too.
        auto loose = ModelObject::make<Shelf>(QStringLiteral("loose"));
        auto note = ModelObject::make<Note>(QStringLiteral("n"));
        note->setShelf(loose.get());
        EXPECT_EQ(loose->notes().size(), 1);
        // Unlinks the two before the scope destroys them, so neither is left pointing at the
        // other.
        note->setShelf(nullptr);
    }
    EXPECT_TRUE(shelf->notes().isEmpty());
}

TEST_F(ModelContextTest, DeletingTheTargetOfAnyToOneClearsItsStoredReference)
{
    auto opened =
        ModelContext::open({StoreConfiguration{QStringLiteral("ledgers"), path(), {&Ledger::entityDescription()}}});
    ASSERT_TRUE(opened);
    ModelContext& context = **opened;
    Ledger* holder = context.insert(ModelObject::make<Ledger>());
    QList<Ledger*> targets;
    for (int i = 0; i < Ledger::referenceCount; ++i) {
        targets.append(context.insert(ModelObject::make<Ledger>()));
        // Each reference gets a target of its own, so if one is skipped, its index in the trace
        // tells which.
        holder->setReference(i, targets.last());
    }
    ASSERT_TRUE(context.save());
    for (Ledger* target : targets)
        context.remove(target);
    ASSERT_TRUE(context.save());
    for (int i = 0; i < Ledger::referenceCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(holder->reference(i), nullptr);
        // Memory alone could hide a stale row, so the column itself is read. For i = 0 the query
        // asks for reference0 in the holder's row, and %2 is filled with its persistent id.
        EXPECT_TRUE(
            storedValue(
                path(),
                QStringLiteral("SELECT reference%1 FROM Ledger WHERE rowid = %2").arg(i).arg(holder->persistentId()))
                .isNull());
    }
}

// Two files, with a relationship from the second to the first, and the second's
// commit refused once after the first has committed.
TEST_F(ModelContextTest, ACommitRefusedAfterAnotherLeavesOnlyItsOwnChangesPending)
{
    const QString tagsPath = dir.filePath(QStringLiteral("tags.store"));
    const QList<StoreConfiguration> stores{
        StoreConfiguration{QStringLiteral("shelves"),
                           path(),
                           {&Shelf::entityDescription(), &Note::entityDescription(), &Badge::entityDescription()}},
        StoreConfiguration{QStringLiteral("tags"), tagsPath, {&Tag::entityDescription()}},
    };
    // Set up before the store is opened, and confirmed by isWatching() once the file is in use.
    StoreFault fault(QStringLiteral("tags.store"));
    auto opened = ModelContext::open(stores);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(fault.isWatching());
    ModelContext& context = **opened;

    Shelf* shelf = context.insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    context.insert(ModelObject::make<Note>(QStringLiteral("n")))->setShelf(shelf);
    Tag* tag = context.insert(ModelObject::make<Tag>());
    tag->setShelf(shelf);
    fault.refuseCommits(1);
    ASSERT_FALSE(context.save());
    // The shelf and the note went into the first file and are no longer pending; only the tag,
    // whose file refused, still is.
    EXPECT_EQ(context.insertedObjects(), QList<ModelObject*>{tag});
    // Just one commit was to be refused, so the same save goes through when tried again.
    ASSERT_TRUE(context.save());
    EXPECT_FALSE(context.hasChanges());

    // The deletion commits in the first file; the second still holds the reference.
    context.remove(shelf);
    fault.refuseCommits(1);
    ASSERT_FALSE(context.save());
    // The shelf and its note are gone from the first file. What remains is the tag's cleared
    // reference, which belongs to the second file and so waits as a change.
    EXPECT_EQ(context.changedObjects(), QList<ModelObject*>{tag});
    ASSERT_TRUE(context.save());
    // Closes both files before they are opened again. The reference named context must not be used
    // after this.
    opened->reset();

    auto reopened = ModelContext::open(stores);
    ASSERT_TRUE(reopened);
    EXPECT_EQ((*reopened)->count<Shelf>().value(), 0);
    EXPECT_EQ((*reopened)->count<Note>().value(), 0);
    ASSERT_EQ((*reopened)->count<Tag>().value(), 1);
    EXPECT_TRUE(storedValue(tagsPath, QStringLiteral("SELECT shelf FROM Tag")).isNull());
}

// Saves on the pool, and waits here for its outcome.
struct BackgroundSave {
    explicit BackgroundSave(ModelContext& context)
    {
        // The callback writes into this object through its address, so the object has to stay
        // alive and in place until the save reports back.
        context.saveInBackground([this](std::expected<void, StoreError> saved) { outcome = saved; });
    }
    std::expected<void, StoreError> result()
    {
        EXPECT_TRUE(waitUntil([this] { return outcome.has_value(); }));
        // If no outcome arrives in time, this makes it an error, so a caller's ASSERT fails
        // instead of reading an empty optional.
        return outcome.value_or(std::unexpected(StoreError(StoreError::Kind::other, QStringLiteral("no outcome"))));
    }
    // Empty until the callback has run, which tells a save still under way from one that failed.
    std::optional<std::expected<void, StoreError>> outcome;
};

TEST_F(ModelContextTest, ABackgroundSaveKeepsTheEditsMadeWhileItRunsAndMemoryAnswersMeanwhile)
{
    auto context = openShelves(path());
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
    QList<Note*> notes;
    for (int i = 0; i < 2000; ++i) {
        notes.append(context->insert(ModelObject::make<Note>(QString::number(i))));
        notes.back()->setShelf(shelf);
    }
    ASSERT_TRUE(context->save());
    // From here to the start of the save, one change of each kind is made: an edit, a deletion and
    // an insertion, all of which the save has to carry.
    notes[0]->setText(QStringLiteral("edited before"));
    context->remove(notes[1]);
    Note* added = context->insert(ModelObject::make<Note>(QStringLiteral("added")));
    added->setShelf(shelf);

    BackgroundSave save(*context);
    // Objects it writes change again, and others come and go.
    added->setText(QStringLiteral("added, then edited"));
    notes[0]->setText(QStringLiteral("edited while saving"));
    context->remove(notes[2]);
    context->insert(ModelObject::make<Note>(QStringLiteral("late")))->setShelf(shelf);
    // The count stays level: 2000 saved, less notes[1] and notes[2], plus "added" and "late".
    // Memory must answer so whether or not the save is done.
    EXPECT_EQ(context->count<Note>().value_or(-1), 2000);
    EXPECT_EQ(context->fetch<Note>().value_or(QList<Note*>()).size(), 2000);
    EXPECT_EQ(shelf->liveNotes().size(), 2000);

    ASSERT_TRUE(save.result());
    EXPECT_TRUE(context->hasChanges()) << "the edits made while it ran wait for the next save";
    EXPECT_EQ(context->count<Note>().value_or(-1), 2000);
    // Writes the second round of edits, among them new text for objects that the background save
    // has just stored.
    ASSERT_TRUE(context->save());
    context.reset();

    auto reopened = openShelves(path());
    const QStringList texts = noteTexts(reopened->fetch<Note>().value());
    EXPECT_EQ(texts.size(), 2000);
    for (const QString& text : {QStringLiteral("edited while saving"), QStringLiteral("added, then edited"),
                                QStringLiteral("late"), QStringLiteral("3")})
        EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    // Note "1" was removed before the background save and "2" after it started; "edited before"
    // was overwritten by the later text.
    for (const QString& gone : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("edited before")})
        EXPECT_FALSE(texts.contains(gone)) << gone.toStdString();
}

TEST_F(ModelContextTest, ABackgroundSaveRefusedLeavesItsChangesPendingAndOneAtQuitIsKept)
{
    // Declared before the context and so destroyed after it: the fault is there for as long as the
    // context uses the file.
    StoreFault fault(QStringLiteral("test.store"));
    auto context = openShelves(path());
    ASSERT_TRUE(fault.isWatching());
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
    context->insert(ModelObject::make<Note>(QStringLiteral("n")))->setShelf(shelf);
    fault.refuseCommits(1);
    BackgroundSave refused(*context);
    ASSERT_FALSE(refused.result());
    // The shelf and the note count as inserted again after the refusal, so the next save will
    // include them.
    EXPECT_EQ(context->insertedObjects().size(), 2);
    EXPECT_EQ(context->count<Note>().value_or(-1), 1);

    // Quitting as soon as the save is on its way.
    context->saveInBackground([](std::expected<void, StoreError>) {});
    // Destroys the context without waiting for the callback. The reopened file must still hold the
    // note and the shelf, so closing may not drop a save that was already requested.
    context.reset();
    auto reopened = openShelves(path());
    EXPECT_EQ(noteTexts(reopened->fetch<Note>().value()), QStringList{QStringLiteral("n")});
    EXPECT_EQ(reopened->count<Shelf>().value_or(-1), 1);
}

TEST_F(ModelContextTest, RollbackPutsBackWhatTheStoreHolds)
{
    auto context = openShelves(path());
    Shelf* kitchen = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
    Shelf* hall = context->insert(ModelObject::make<Shelf>(QStringLiteral("Hall")));
    Note* note = context->insert(ModelObject::make<Note>(QStringLiteral("n")));
    note->setShelf(kitchen);
    Tag* tag = context->insert(ModelObject::make<Tag>());
    tag->setShelf(kitchen);
    Badge* badge = context->insert(ModelObject::make<Badge>());
    badge->setShelf(kitchen);
    ASSERT_TRUE(context->save());

    // The edits overlap on purpose: the note moves to a shelf that is then deleted, and the
    // kitchen's badge is replaced by one that was never saved. Undoing them one object at a time
    // would not be enough to restore both sides.
    kitchen->setName(QStringLiteral("Pantry"));
    note->setWeight(3.0); // stored as absent
    note->setShelf(hall);
    context->remove(tag);
    Badge* newBadge = context->insert(ModelObject::make<Badge>());
    kitchen->setBadge(newBadge);
    Note* added = context->insert(ModelObject::make<Note>(QStringLiteral("added")));
    added->setShelf(kitchen);
    context->remove(hall); // cascades to the note that moved there

    // Works on the existing objects, so the pointers taken before stay valid and show the stored
    // values again.
    ASSERT_TRUE(context->rollback());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(kitchen->name(), QStringLiteral("Kitchen"));
    EXPECT_EQ(note->weight(), std::nullopt);
    EXPECT_FALSE(note->isDeleted());
    EXPECT_FALSE(hall->isDeleted());
    EXPECT_EQ(note->shelf(), kitchen);
    // Just the saved note: the one added since has left the list, and the one that moved away is
    // back.
    EXPECT_EQ(kitchen->notes(), QList<Note*>{note});
    EXPECT_TRUE(hall->notes().isEmpty());
    EXPECT_FALSE(tag->isDeleted());
    EXPECT_EQ(kitchen->tags(), QList<Tag*>{tag});
    EXPECT_EQ(kitchen->badge(), badge);
    EXPECT_EQ(badge->shelf(), kitchen);
    // What was inserted is out of the context, and still safe to read.
    EXPECT_TRUE(added->isDeleted());
    EXPECT_EQ(added->modelContext(), nullptr);
    EXPECT_EQ(added->text(), QStringLiteral("added"));
    EXPECT_EQ(newBadge->shelf(), nullptr);
    // One note, one badge and two shelves are what the first save stored; the insertions no longer
    // count and the deletions no longer hide anything.
    EXPECT_EQ(context->count<Note>().value(), 1);
    EXPECT_EQ(context->count<Badge>().value(), 1);
    EXPECT_EQ(context->count<Shelf>().value(), 2);

    // The next change saves as if the rolled-back ones never happened.
    kitchen->setName(QStringLiteral("Larder"));
    ASSERT_TRUE(context->save());
    context.reset();
    auto reopened = openShelves(path());
    EXPECT_EQ(reopened->count<Note>().value(), 1);
    EXPECT_EQ(reopened->count<Badge>().value(), 1);
    EXPECT_EQ(reopened->count<Tag>().value(), 1);
    auto names = reopened->fetch<Shelf>();
    ASSERT_EQ(names->size(), 2);
    // The renamed shelf was inserted first and is expected first in the fetch.
    EXPECT_EQ(names->first()->name(), QStringLiteral("Larder"));
    EXPECT_EQ(names->first()->notes().size(), 1);
}

// A full disk and a store that refuses writes: the save says why, nothing of
// it reaches the file, and the file stays whole.
TEST_F(ModelContextTest, ASaveTheDiskRefusesLeavesTheFileAsItWas)
{
    // Pairs a way of breaking the store with the kind of error that save() has to report for it.
    struct Case {
        const char* name;
        std::function<void(StoreFault&)> fault;
        StoreError::Kind expected;
    };
    const std::vector<Case> cases{
        {"full disk", [](StoreFault& f) { f.fillDisk(); }, StoreError::Kind::full},
        {"read-only store", [](StoreFault& f) { f.setReadOnly(true); }, StoreError::Kind::permission},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and fault, so nothing of the first failure reaches the
        // second.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("test.store"));
        StoreFault fault(QStringLiteral("test.store"));
        auto context = openShelves(file);
        ASSERT_TRUE(fault.isWatching());
        Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("kept")));
        ASSERT_TRUE(context->save());

        c.fault(fault);
        // The name and the note come to 1,200,000 characters, so the save needs far more room than
        // the first one took. It also mixes a changed row with a new one, and neither may arrive
        // alone.
        shelf->setName(QString(200'000, QLatin1Char('x')));
        context->insert(ModelObject::make<Note>(QString(1'000'000, QLatin1Char('n'))))->setShelf(shelf);
        auto saved = context->save();
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().kind(), c.expected) << qPrintable(saved.error().message());
        EXPECT_TRUE(context->hasChanges()); // nothing is taken as saved
        // Closing with changes still pending must not write them either, as the counts below
        // confirm.
        context.reset();

        EXPECT_EQ(storedValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        auto reopened = openShelves(file);
        EXPECT_EQ(reopened->count<Note>().value(), 0);
        ASSERT_EQ(reopened->count<Shelf>().value(), 1);
        EXPECT_EQ(reopened->fetch<Shelf>()->first()->name(), QStringLiteral("kept"));
    }
}

} // namespace

// A reader of another thread sees what is saved, through its own connection,
// and only where every store it needs is a file: it never makes, changes or
// brings up to date a file of its own.
TEST_F(ModelContextTest, AReaderOnThePoolSeesWhatIsSavedAndOnlyFilesCanBeRead)
{
    auto context = openShelves(path());
    auto* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
    auto note = ModelObject::make<Note>(QStringLiteral("saved"));
    note->setShelf(shelf);
    ASSERT_TRUE(context->save());
    // Stays pending, so the reader must not list it although this context would.
    context->insert(ModelObject::make<Shelf>(QStringLiteral("Unsaved")));

    const auto files = context->readerConfigurations(Note::entityDescription().name());
    ASSERT_TRUE(files);
    // The task borrows files by reference; result() below waits for it to end, while files is
    // still in scope.
    const auto read = QtConcurrent::run([&files] {
        QStringList seen;
        auto reader = ModelContext::openReader(*files);
        // Returned as a list entry, so the comparison below prints the reason when opening fails.
        if (!reader)
            return QStringList{reader.error().message()};
        // The objects belong to the reader, which ends with this task, so only copied text leaves
        // it. The name after the @ shows that relationships can be followed there too.
        for (const Note* saved : (*reader)->fetch<Note>().value_or(QList<Note*>{}))
            seen << saved->text() + u'@' + (saved->shelf() ? saved->shelf()->name() : QStringLiteral("none"));
        for (const Shelf* saved : (*reader)->fetch<Shelf>().value_or(QList<Shelf*>{}))
            seen << saved->name();
        return seen;
    });
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(read.result(), (QStringList{QStringLiteral("saved@Kitchen"), QStringLiteral("Kitchen")}));

    const QString other = dir.filePath(QStringLiteral("other.store"));
    const auto& shelves = Shelf::entityDescription();
    const QList<const EntityDescription*> rest{&Note::entityDescription(), &Tag::entityDescription(),
                                               &Badge::entityDescription()};
    // What decides is where the needed types live. A store in memory does no harm in the second
    // case, as it holds no types; in the third it holds the shelves that notes refer to, so notes
    // can't be read.
    const struct {
        const char* name;
        QList<StoreConfiguration> stores;
        bool readable;
    } cases[] = {
        {"all in memory", shelfStore(QString()), false},
        {"a store in memory that nothing names beside",
         {StoreConfiguration{QStringLiteral("notes"), other, rest + QList{&shelves}},
          StoreConfiguration{QStringLiteral("cache"), QString(), {}}},
         true},
        {"the shelves the notes name in memory",
         {StoreConfiguration{QStringLiteral("notes"), other, rest},
          StoreConfiguration{QStringLiteral("shelves"), QString(), {&shelves}}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = ModelContext::open(c.stores);
        ASSERT_TRUE(opened) << qPrintable(opened.error().message());
        EXPECT_EQ(bool((*opened)->readerConfigurations(Note::entityDescription().name())), c.readable);
        QFile::remove(other);
    }

    const QString missing = dir.filePath(QStringLiteral("missing.store"));
    // A reader needs a file that is already there. It has to fail here, and the next check makes
    // sure that the attempt left no new file behind.
    EXPECT_FALSE(ModelContext::openReader(shelfStore(missing)));
    EXPECT_FALSE(QFileInfo::exists(missing));
}
