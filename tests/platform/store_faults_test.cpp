// Objects made from their rows on first use and relationship lists loaded on
// first access: nothing is read at open, one object per row, and a fault never
// shows a deleted or half-saved row.

#include "shelf_store.h"
#include "store_test_entities.h"

#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StoreFaultsTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("faults.store")); }

    // Two shelves: "Kitchen" with notes n0..n(count-1) weighing 0..count-1, a
    // tag and a badge; "Hall" empty.
    void build(int count)
    {
        auto context = openShelves(path());
        auto* kitchen = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
        context->insert(ModelObject::make<Shelf>(QStringLiteral("Hall")));
        for (int i = 0; i < count; ++i) {
            auto note = ModelObject::make<Note>(QStringLiteral("n%1").arg(i));
            note->setWeight(double(i));
            note->setShelf(kitchen);
        }
        ModelObject::make<Tag>()->setShelf(kitchen);
        ModelObject::make<Badge>()->setShelf(kitchen);
        ASSERT_TRUE(context->save());
    }

    static Shelf* shelfNamed(ModelContext& context, const QString& name)
    {
        auto found = context.fetch<Shelf>({.predicate = StorePredicate::equal(QStringLiteral("name"), name)});
        return found && found->size() == 1 ? found->first() : nullptr;
    }

    static Note* noteNamed(ModelContext& context, const QString& text)
    {
        auto found = context.fetch<Note>({.predicate = StorePredicate::equal(QStringLiteral("text"), text)});
        return found && found->size() == 1 ? found->first() : nullptr;
    }
};

TEST_F(StoreFaultsTest, OpeningReadsNoRowAndAFetchReadsOnlyWhatItGives)
{
    build(50);
    Note::madeFromRows = 0;
    auto context = openShelves(path());
    EXPECT_EQ(Note::madeFromRows, 0);
    EXPECT_EQ(context->count<Note>().value_or(-1), 50);
    EXPECT_EQ(Note::madeFromRows, 0);

    auto heaviest =
        context->fetch<Note>({.sort = {{QStringLiteral("weight"), StoreRequest::Sort::Order::descending}}, .limit = 2});
    ASSERT_TRUE(heaviest);
    EXPECT_EQ(noteTexts(*heaviest), (QStringList{QStringLiteral("n49"), QStringLiteral("n48")}));
    EXPECT_EQ(Note::madeFromRows, 2);
    // The shelf came with its notes because a note points at it; its list of notes has not loaded.
    Shelf* kitchen = heaviest->first()->shelf();
    ASSERT_TRUE(kitchen);
    EXPECT_EQ(kitchen->name(), QStringLiteral("Kitchen"));
    EXPECT_EQ(Note::madeFromRows, 2);
    EXPECT_EQ(kitchen->notes().size(), 50);
    EXPECT_EQ(Note::madeFromRows, 50);
}

TEST_F(StoreFaultsTest, OneRowIsOneObjectHoweverItIsReached)
{
    build(5);
    auto context = openShelves(path());
    Note* byText = noteNamed(*context, QStringLiteral("n3"));
    ASSERT_TRUE(byText);
    auto byWeight = context->fetch<Note>({.predicate = StorePredicate::greater(QStringLiteral("weight"), 2.5)});
    ASSERT_TRUE(byWeight);
    EXPECT_TRUE(byWeight->contains(byText));
    Shelf* kitchen = shelfNamed(*context, QStringLiteral("Kitchen"));
    EXPECT_EQ(byText->shelf(), kitchen);
    EXPECT_TRUE(kitchen->notes().contains(byText));
    EXPECT_EQ(kitchen->notes().count(byText), 1);
    EXPECT_EQ(kitchen->badge()->shelf(), kitchen);
    EXPECT_EQ(kitchen->tags().size(), 1);
    EXPECT_EQ(context->fetch<Note>()->size(), 5);
}

// Rows numbered far from 1, as another program may write them: the first
// ones read are kept apart from the dense rows until those reach them, and
// must still be the same objects after.
TEST_F(StoreFaultsTest, RowsReadFromAHighRowNumberFirstStayOneObjectEach)
{
    build(0);
    {
        auto db = SqliteDatabase::open(path(), SqliteDatabase::OpenMode::existingOnly);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3000 UNION ALL SELECT i + 1 FROM n "
                                               "WHERE i < 4999) INSERT INTO Note (rowid, text, shelf) "
                                               "SELECT i, 'far ' || i, 1 FROM n")));
    }
    auto context = openShelves(path());
    const QList<Note*> far = context->fetch<Note>().value();
    ASSERT_EQ(far.size(), 2000);
    EXPECT_EQ(noteNamed(*context, QStringLiteral("far 3000")), far.first());
    EXPECT_EQ(context->fetch<Note>().value(), far);
    EXPECT_EQ(shelfNamed(*context, QStringLiteral("Kitchen"))->notes().size(), 2000);
}

TEST_F(StoreFaultsTest, AFaultAfterAnotherContextsSaveShowsTheSavedRows)
{
    build(4);
    auto reader = openShelves(path());
    Shelf* kitchen = shelfNamed(*reader, QStringLiteral("Kitchen"));
    ASSERT_TRUE(kitchen);
    {
        auto writer = openShelves(path());
        noteNamed(*writer, QStringLiteral("n1"))->setText(QStringLiteral("edited"));
        writer->remove(noteNamed(*writer, QStringLiteral("n2")));
        ASSERT_TRUE(writer->save());
    }
    EXPECT_EQ(noteTexts(kitchen->notes()),
              (QStringList{QStringLiteral("n0"), QStringLiteral("edited"), QStringLiteral("n3")}));
    EXPECT_EQ(noteTexts(*reader->fetch<Note>()), noteTexts(kitchen->notes()));
    EXPECT_EQ(reader->count<Note>().value_or(-1), 3);
}

TEST_F(StoreFaultsTest, AFaultAfterItsOwnSaveShowsTheSavedRows)
{
    build(3);
    auto context = openShelves(path());
    Note* moved = noteNamed(*context, QStringLiteral("n0"));
    Shelf* hall = shelfNamed(*context, QStringLiteral("Hall"));
    moved->setShelf(hall);
    auto* added = context->insert(ModelObject::make<Note>(QStringLiteral("new")));
    added->setShelf(hall);
    ASSERT_TRUE(context->save());
    // Neither list had loaded before the save.
    EXPECT_EQ(noteTexts(hall->notes()), (QStringList{QStringLiteral("n0"), QStringLiteral("new")}));
    EXPECT_EQ(noteTexts(moved->shelf()->notes()), noteTexts(hall->notes()));
    EXPECT_EQ(noteTexts(shelfNamed(*context, QStringLiteral("Kitchen"))->notes()),
              (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
}

TEST_F(StoreFaultsTest, AListLoadedAfterUnsavedMovesFollowsMemory)
{
    build(3);
    auto context = openShelves(path());
    Shelf* hall = shelfNamed(*context, QStringLiteral("Hall"));
    noteNamed(*context, QStringLiteral("n1"))->setShelf(hall);
    hall->setName(QStringLiteral("Hall")); // nothing new
    auto* added = context->insert(ModelObject::make<Note>(QStringLiteral("new")));
    added->setShelf(shelfNamed(*context, QStringLiteral("Kitchen")));
    EXPECT_EQ(noteTexts(hall->notes()), (QStringList{QStringLiteral("n1")}));
    EXPECT_EQ(noteTexts(shelfNamed(*context, QStringLiteral("Kitchen"))->notes()),
              (QStringList{QStringLiteral("n0"), QStringLiteral("n2"), QStringLiteral("new")}));
    ASSERT_TRUE(context->rollback());
    EXPECT_TRUE(hall->notes().isEmpty());
    // A note that comes back joins the end of the list, as any move does.
    EXPECT_EQ(noteTexts(shelfNamed(*context, QStringLiteral("Kitchen"))->notes()),
              (QStringList{QStringLiteral("n0"), QStringLiteral("n2"), QStringLiteral("n1")}));
}

TEST_F(StoreFaultsTest, AFaultNeverShowsAWriteThatHasNotCommitted)
{
    build(3);
    auto context = openShelves(path());
    auto other = SqliteDatabase::open(path(), SqliteDatabase::OpenMode::existingOnly);
    ASSERT_TRUE(other);
    ASSERT_TRUE((*other)->exec(QStringLiteral("BEGIN IMMEDIATE")));
    ASSERT_TRUE((*other)->exec(QStringLiteral("UPDATE Note SET text = 'half' WHERE text = 'n0'")));
    ASSERT_TRUE((*other)->exec(QStringLiteral("DELETE FROM Note WHERE text = 'n1'")));
    ASSERT_TRUE((*other)->exec(QStringLiteral("INSERT INTO Note (text) VALUES ('half new')")));
    EXPECT_EQ(noteTexts(*context->fetch<Note>()),
              (QStringList{QStringLiteral("n0"), QStringLiteral("n1"), QStringLiteral("n2")}));
    EXPECT_EQ(shelfNamed(*context, QStringLiteral("Kitchen"))->notes().size(), 3);
    EXPECT_EQ(context->count<Note>().value_or(-1), 3);
    ASSERT_TRUE((*other)->exec(QStringLiteral("ROLLBACK")));
}

TEST_F(StoreFaultsTest, DeletedButUnsavedObjectsAreNeverFetchedYetStayInTheirRelationships)
{
    build(3);
    auto context = openShelves(path());
    Note* gone = noteNamed(*context, QStringLiteral("n1"));
    context->remove(gone);
    const StoreRequest heavy{.predicate = StorePredicate::greater(QStringLiteral("weight"), 0.5)};
    EXPECT_EQ(noteTexts(*context->fetch<Note>(heavy)), (QStringList{QStringLiteral("n2")}));
    EXPECT_EQ(context->count<Note>(heavy).value_or(-1), 1);
    EXPECT_EQ(context->count<Note>().value_or(-1), 2);
    EXPECT_FALSE(noteNamed(*context, QStringLiteral("n1")));
    // The shelf's list loads after the removal and still holds it, readable.
    Shelf* kitchen = gone->shelf();
    ASSERT_TRUE(kitchen);
    EXPECT_TRUE(kitchen->notes().contains(gone));
    EXPECT_EQ(gone->text(), QStringLiteral("n1"));
    EXPECT_EQ(noteTexts(kitchen->liveNotes()), (QStringList{QStringLiteral("n0"), QStringLiteral("n2")}));
    ASSERT_TRUE(context->save());
    EXPECT_FALSE(kitchen->notes().contains(gone));
    EXPECT_EQ(gone->text(), QStringLiteral("n1"));
}

TEST_F(StoreFaultsTest, UnsavedChildrenMarkedDeletedStayInAListThatLoadsBeforeTheSave)
{
    build(2);
    auto context = openShelves(path());
    Shelf* hall = shelfNamed(*context, QStringLiteral("Hall"));
    auto* added = context->insert(ModelObject::make<Note>(QStringLiteral("new")));
    added->setShelf(hall);
    Note* moved = noteNamed(*context, QStringLiteral("n0"));
    moved->setShelf(hall);
    context->remove(added);
    context->remove(moved);
    EXPECT_EQ(noteTexts(hall->notes()), (QStringList{QStringLiteral("new"), QStringLiteral("n0")}));
    EXPECT_TRUE(hall->liveNotes().isEmpty());
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(hall->notes().isEmpty());
}

TEST_F(StoreFaultsTest, ACascadeLoadsTheListsItWalks)
{
    build(4);
    {
        auto context = openShelves(path());
        Note::madeFromRows = 0;
        Shelf* kitchen = shelfNamed(*context, QStringLiteral("Kitchen"));
        ASSERT_EQ(Note::madeFromRows, 0);
        context->remove(kitchen);
        EXPECT_EQ(Note::madeFromRows, 4);
        EXPECT_EQ(context->count<Note>().value_or(-1), 0);
        EXPECT_EQ(context->count<Badge>().value_or(-1), 0);
        EXPECT_EQ(context->count<Tag>().value_or(-1), 1);
        ASSERT_TRUE(context->save());
    }
    auto context = openShelves(path());
    EXPECT_EQ(context->count<Note>().value_or(-1), 0);
    EXPECT_EQ(context->count<Badge>().value_or(-1), 0);
    auto tags = context->fetch<Tag>();
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->size(), 1);
    EXPECT_EQ(tags->first()->shelf(), nullptr);
}

TEST_F(StoreFaultsTest, AReferenceToARowThatIsGoneReadsAsNone)
{
    build(1);
    {
        auto db = SqliteDatabase::open(path(), SqliteDatabase::OpenMode::existingOnly);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec(QStringLiteral("UPDATE Note SET shelf = 999")));
    }
    auto context = openShelves(path());
    Note* note = noteNamed(*context, QStringLiteral("n0"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->shelf(), nullptr);
    EXPECT_TRUE(shelfNamed(*context, QStringLiteral("Kitchen"))->notes().isEmpty());
}

} // namespace
