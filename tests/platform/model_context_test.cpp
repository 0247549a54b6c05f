#include "store_test_entities.h"

#include "platform/store/model_context.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QList<StoreConfiguration> shelfStore(const QString& path)
{
    return {StoreConfiguration{QStringLiteral("bench"),
                               path,
                               {&Shelf::entityDescription(), &Note::entityDescription(), &Tag::entityDescription(),
                                &Badge::entityDescription()}}};
}

std::unique_ptr<ModelContext> openAt(const QString& path)
{
    auto context = ModelContext::open(shelfStore(path));
    EXPECT_TRUE(context.has_value()) << (context ? "" : qPrintable(context.error().message()));
    return context ? std::move(*context) : nullptr;
}

class ModelContextTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("test.store")); }
};

TEST_F(ModelContextTest, SavedObjectsAndRelationshipsComeBackOnReopen)
{
    QUuid noteId;
    {
        auto context = openAt(path());
        auto shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
        auto first = ModelObject::make<Note>(QStringLiteral("first"));
        first->setWeight(2.5);
        first->setWhen(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC));
        noteId = first->id();
        first->setShelf(shelf); // joins the context through the relationship
        auto second = ModelObject::make<Note>(QStringLiteral("second"));
        second->setShelf(shelf);
        auto badge = ModelObject::make<Badge>();
        badge->setShelf(shelf);
        EXPECT_EQ(first->modelContext(), context.get());
        ASSERT_TRUE(context->save());
    }
    auto context = openAt(path());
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
    EXPECT_EQ(shelf->notes()[1]->weight(), std::nullopt);
    ASSERT_NE(shelf->badge(), nullptr);
    EXPECT_EQ(shelf->badge()->shelf(), shelf);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ModelContextTest, InverseSidesStayInStep)
{
    auto context = openAt(QString());
    Shelf* a = context->insert(ModelObject::make<Shelf>(QStringLiteral("a")));
    Shelf* b = context->insert(ModelObject::make<Shelf>(QStringLiteral("b")));
    Note* note = context->insert(ModelObject::make<Note>(QStringLiteral("n")));

    note->setShelf(a);
    EXPECT_EQ(a->notes(), QList<Note*>{note});
    note->setShelf(b);
    EXPECT_TRUE(a->notes().isEmpty());
    EXPECT_EQ(b->notes(), QList<Note*>{note});

    a->setNotes({note}); // taking it over from b through the list side
    EXPECT_EQ(note->shelf(), a);
    EXPECT_TRUE(b->notes().isEmpty());
    a->setNotes({});
    EXPECT_EQ(note->shelf(), nullptr);

    Badge* badge = context->insert(ModelObject::make<Badge>());
    badge->setShelf(a);
    b->setBadge(badge); // one-to-one: moving it leaves the first side empty
    EXPECT_EQ(a->badge(), nullptr);
    EXPECT_EQ(b->badge(), badge);
    Badge* other = context->insert(ModelObject::make<Badge>());
    other->setShelf(b);
    EXPECT_EQ(badge->shelf(), nullptr);
}

TEST_F(ModelContextTest, DeletionCascadesAndNullifiesButStaysReadableUntilSaved)
{
    auto context = openAt(path());
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    Note* note = context->insert(ModelObject::make<Note>(QStringLiteral("n")));
    note->setShelf(shelf);
    Tag* tag = context->insert(ModelObject::make<Tag>());
    tag->setShelf(shelf);
    Badge* badge = context->insert(ModelObject::make<Badge>());
    badge->setShelf(shelf);
    ASSERT_TRUE(context->save());

    context->remove(shelf);
    // Cascade marks the note and the badge at once, so the stamp sees them.
    EXPECT_TRUE(note->isDeleted());
    EXPECT_TRUE(badge->isDeleted());
    EXPECT_FALSE(tag->isDeleted());
    EXPECT_EQ(context->deletedObjects().size(), 3);
    // Still readable and still in their relationships, but out of the live forms.
    EXPECT_EQ(note->text(), QStringLiteral("n"));
    EXPECT_EQ(shelf->notes().size(), 1);
    EXPECT_TRUE(shelf->liveNotes().isEmpty());
    EXPECT_EQ(tag->shelf(), shelf);
    EXPECT_EQ(context->fetch<Note>()->size(), 0);

    ASSERT_TRUE(context->save());
    EXPECT_EQ(tag->shelf(), nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("n")); // held pointers stay valid after the save
    context.reset();

    auto reopened = openAt(path());
    EXPECT_EQ(reopened->fetch<Shelf>()->size(), 0);
    EXPECT_EQ(reopened->fetch<Note>()->size(), 0);
    EXPECT_EQ(reopened->fetch<Badge>()->size(), 0);
    auto tags = reopened->fetch<Tag>();
    ASSERT_EQ(tags->size(), 1);
    EXPECT_EQ(tags->first()->shelf(), nullptr);
}

TEST_F(ModelContextTest, PendingSetsTrackOnlyRealChanges)
{
    auto context = openAt(QString());
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    Shelf* untouched = context->insert(ModelObject::make<Shelf>(QStringLiteral("u")));
    EXPECT_EQ(context->insertedObjects().size(), 2);
    ASSERT_TRUE(context->save());
    EXPECT_FALSE(context->hasChanges());

    shelf->setName(QStringLiteral("s")); // the same value is no change
    EXPECT_FALSE(context->hasChanges());
    shelf->setName(QStringLiteral("t"));
    EXPECT_EQ(context->changedObjects(), QList<ModelObject*>{shelf});
    Q_UNUSED(untouched);

    // Inserted and deleted before any save: no row, and nothing for the stamp.
    Note* transient = context->insert(ModelObject::make<Note>(QStringLiteral("x")));
    context->remove(transient);
    EXPECT_TRUE(context->deletedObjects().isEmpty());
    EXPECT_TRUE(context->insertedObjects().isEmpty());
    ASSERT_TRUE(context->save());
    EXPECT_EQ(context->fetch<Note>()->size(), 0);
}

TEST_F(ModelContextTest, ChangesArriveAsOneSignalPerTurn)
{
    auto context = openAt(QString());
    int signals_ = 0;
    QObject::connect(context.get(), &ModelContext::changed, context.get(), [&] { ++signals_; });
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    shelf->setName(QStringLiteral("t"));
    context->insert(ModelObject::make<Note>(QStringLiteral("n")))->setShelf(shelf);
    QCoreApplication::processEvents();
    EXPECT_EQ(signals_, 1);
}

TEST_F(ModelContextTest, FetchOfATypeNoStoreHoldsFails)
{
    auto context = ModelContext::open(
        {StoreConfiguration{QStringLiteral("only shelves"), QString(), {&Shelf::entityDescription()}}});
    ASSERT_TRUE(context);
    auto notes = (*context)->fetch<Note>();
    ASSERT_FALSE(notes);
    EXPECT_EQ(notes.error().kind(), StoreError::Kind::unknownEntity);
    EXPECT_FALSE((*context)->count<Note>());
    EXPECT_EQ((*context)->count<Shelf>().value(), 0);
}

TEST_F(ModelContextTest, AnObjectThatNeverJoinsLeavesNoDanglingReference)
{
    auto context = openAt(QString());
    Shelf* shelf = context->insert(ModelObject::make<Shelf>(QStringLiteral("s")));
    {
        auto loose = ModelObject::make<Shelf>(QStringLiteral("loose"));
        auto note = ModelObject::make<Note>(QStringLiteral("n"));
        note->setShelf(loose.get());
        EXPECT_EQ(loose->notes().size(), 1);
        note->setShelf(nullptr);
    }
    EXPECT_TRUE(shelf->notes().isEmpty());
}

} // namespace
