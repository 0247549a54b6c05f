// Fetches whose predicate, sort and limit run in SQLite, corrected in memory for
// unsaved edits, and observed fetches kept current from the context's changes.

#include "shelf_store.h"
#include "store_test_entities.h"

#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;

using Order = StoreRequest::Sort::Order;

class StoreRequestTest : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ModelContext> context;
    Shelf* kitchen = nullptr;
    Shelf* hall = nullptr;

    // Twelve saved notes on two shelves, some without a weight, then unsaved
    // edits of every kind: one moves to the front, one drops out, one is
    // deleted, one is new, one changes shelf, one loses its weight.
    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("requests.store"));
        {
            auto writer = openShelves(path);
            auto* k = writer->insert(ModelObject::make<Shelf>(QStringLiteral("Kitchen")));
            auto* h = writer->insert(ModelObject::make<Shelf>(QStringLiteral("Hall")));
            for (int i = 0; i < 12; ++i) {
                auto note = ModelObject::make<Note>(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
                if (i % 4 != 3)
                    note->setWeight(double((i * 7) % 12));
                note->setShelf(i % 2 ? h : k);
            }
            ASSERT_TRUE(writer->save());
        }
        context = openShelves(path);
        kitchen = fetchOne<Shelf>(QStringLiteral("name"), QStringLiteral("Kitchen"));
        hall = fetchOne<Shelf>(QStringLiteral("name"), QStringLiteral("Hall"));
        fetchOne<Note>(QStringLiteral("text"), QStringLiteral("n01"))->setWeight(100.0);
        fetchOne<Note>(QStringLiteral("text"), QStringLiteral("n04"))->setWeight(-5.0);
        context->remove(fetchOne<Note>(QStringLiteral("text"), QStringLiteral("n05")));
        auto* added = context->insert(ModelObject::make<Note>(QStringLiteral("added")));
        added->setWeight(6.5);
        added->setShelf(hall);
        fetchOne<Note>(QStringLiteral("text"), QStringLiteral("n02"))->setShelf(hall);
        fetchOne<Note>(QStringLiteral("text"), QStringLiteral("n08"))->setWeight(std::nullopt);
    }

    template <class T> T* fetchOne(const QString& column, const QString& value)
    {
        auto found = context->fetch<T>({.predicate = StorePredicate::equal(column, value)});
        return found && found->size() == 1 ? found->first() : nullptr;
    }
};

// What a request should give, worked out from every live note without SQL.
struct ExpectedAnswer {
    std::function<bool(const Note&)> keep;
    std::function<bool(const Note&, const Note&)> before; // strict order; ties keep row order
};

TEST_F(StoreRequestTest, PredicatesSortsAndLimitsSeeUnsavedEdits)
{
    auto byWeight = [](Order order) {
        return [order](const Note& a, const Note& b) {
            // SQL puts nulls first when ascending, last when descending.
            if (a.weight() == b.weight())
                return false;
            const bool less = !a.weight() || (b.weight() && *a.weight() < *b.weight());
            return order == Order::ascending ? less : !less;
        };
    };
    struct Case {
        const char* name;
        StoreRequest request;
        ExpectedAnswer expected;
    };
    const std::vector<Case> cases = {
        {"all, row order", {}, {[](const Note&) { return true; }, {}}},
        {"heaviest three",
         {.sort = {{QStringLiteral("weight"), Order::descending}}, .limit = 3},
         {[](const Note&) { return true; }, byWeight(Order::descending)}},
        {"lightest four, nulls first",
         {.sort = {{QStringLiteral("weight"), Order::ascending}}, .limit = 4},
         {[](const Note&) { return true; }, byWeight(Order::ascending)}},
        {"over five",
         {.predicate = StorePredicate::greater(QStringLiteral("weight"), 5.0)},
         {[](const Note& n) { return n.weight() && *n.weight() > 5.0; }, {}}},
        {"not over five leaves out the unweighed",
         {.predicate = !StorePredicate::greater(QStringLiteral("weight"), 5.0),
          .sort = {{QStringLiteral("text"), Order::descending}}},
         {[](const Note& n) { return n.weight() && *n.weight() <= 5.0; },
          [](const Note& a, const Note& b) { return a.text() > b.text(); }}},
        {"on the hall, by text",
         {.predicate = StorePredicate::equal(QStringLiteral("shelf"), hall),
          .sort = {{QStringLiteral("text"), Order::ascending}}},
         {[this](const Note& n) { return n.shelf() == hall; },
          [](const Note& a, const Note& b) { return a.text() < b.text(); }}},
        {"unweighed or in the kitchen, two",
         {.predicate = StorePredicate::isNull(QStringLiteral("weight")) ||
                       StorePredicate::equal(QStringLiteral("shelf"), kitchen),
          .limit = 2},
         {[this](const Note& n) { return !n.weight() || n.shelf() == kitchen; }, {}}},
        {"kitchen and light, heaviest first",
         {.predicate = StorePredicate::equal(QStringLiteral("shelf"), kitchen) &&
                       StorePredicate::less(QStringLiteral("weight"), 9.0),
          .sort = {{QStringLiteral("weight"), Order::descending}},
          .limit = 3},
         {[this](const Note& n) { return n.shelf() == kitchen && n.weight() && *n.weight() < 9.0; },
          byWeight(Order::descending)}},
    };
    auto all = context->fetch<Note>();
    ASSERT_TRUE(all);
    for (const Case& c : cases) {
        QList<Note*> expected;
        for (Note* note : *all)
            if (c.expected.keep(*note))
                expected.append(note);
        if (c.expected.before)
            std::ranges::stable_sort(expected,
                                     [&c](const Note* a, const Note* b) { return c.expected.before(*a, *b); });
        const qsizetype total = expected.size();
        if (c.request.limit)
            expected = expected.first(std::min(total, *c.request.limit));
        auto got = context->fetch<Note>(c.request);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(noteTexts(*got), noteTexts(expected)) << c.name;
        EXPECT_EQ(context->count<Note>(c.request).value_or(-1), total) << c.name;
    }
    EXPECT_EQ(noteTexts(*all).first(2), (QStringList{QStringLiteral("n00"), QStringLiteral("n01")}));
    EXPECT_EQ(noteTexts(*all).last(), QStringLiteral("added"));
    EXPECT_FALSE(noteTexts(*all).contains(QStringLiteral("n05")));
}

// Texts that differ only in case, with letters outside ASCII: SQLite answers
// for saved rows and memory for unsaved ones, and both agree with Qt's
// comparison ignoring case, which the code around the store uses.
TEST(StoreTextIgnoringCase, MatchesWhatQtComparesEqualIgnoringCase)
{
    const QStringList texts = {
        u"Kiln"_s,   u"KILN"_s,    u"kiln "_s,   u"Été"_s,     u"ÉTÉ"_s,      u"ete"_s,
        u"Straße"_s, u"STRASSE"_s, u"ΣΊΣΥΦΟΣ"_s, u"σίσυφος"_s, u"İstanbul"_s, u"istanbul"_s,
        u"𐐀x"_s,     u"𐐨X"_s,      u"ǅemal"_s,   u"ǆEMAL"_s,   u""_s,
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"case.store"_s);
    {
        auto writer = openShelves(path);
        for (const QString& text : texts)
            writer->insert(ModelObject::make<Note>(text));
        ASSERT_TRUE(writer->save());
    }
    auto context = openShelves(path);
    // The same texts again, unsaved, so memory answers for these.
    for (const QString& text : texts)
        context->insert(ModelObject::make<Note>(text));
    for (const QString& asked : texts + QStringList{u"KiLn"_s, u"ÉtÉ"_s, u"strasse"_s}) {
        QStringList expected;
        for (const QString& text : texts)
            if (text.compare(asked, Qt::CaseInsensitive) == 0)
                expected << text;
        const QStringList both = expected + expected;
        auto found = context->fetch<Note>({.predicate = StorePredicate::equalIgnoringCase(u"text"_s, asked)});
        ASSERT_TRUE(found) << asked.toStdString();
        EXPECT_EQ(noteTexts(*found), both) << asked.toStdString();
    }
}

TEST_F(StoreRequestTest, AColumnTheTypeDoesNotHaveIsRefused)
{
    auto bad = context->fetch<Note>({.predicate = StorePredicate::equal(QStringLiteral("text\" OR 1=1 --"), 1)});
    EXPECT_FALSE(bad);
    EXPECT_FALSE(context->fetch<Note>({.sort = {{QStringLiteral("nothing")}}}));
    EXPECT_FALSE(context->count<Note>({.predicate = StorePredicate::isNull(QStringLiteral("nothing"))}));
    // Values are bound, never pasted in.
    auto odd = context->fetch<Note>(
        {.predicate = StorePredicate::equal(QStringLiteral("text"), QStringLiteral("x' OR '1'='1"))});
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->isEmpty());
}

// A read of stored rows binds its values and sees what is saved only: the
// unsaved weights are not in it and the unsaved deletion is. A statement that
// would write is refused before it runs.
// A fetch asked again runs the statement it kept, bound afresh: it sees what
// was saved since and its own values, and no read stays open between two
// fetches, so the log can be written back into the file at any time.
TEST_F(StoreRequestTest, AFetchAskedAgainSeesWhatChangedAndHoldsNoReadOpen)
{
    const auto heavierThan = [this](double weight) {
        QStringList texts;
        for (const Note* note :
             context->fetch<Note>({.predicate = StorePredicate::greater(u"weight"_s, weight)}).value_or(QList<Note*>{}))
            texts.append(note->text());
        texts.sort();
        return texts;
    };
    const QStringList before = heavierThan(50.0);
    EXPECT_EQ(before, QStringList({"n01"}));
    ASSERT_TRUE(context->save());
    context->insert(ModelObject::make<Note>(u"late"_s))->setWeight(60.0);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(heavierThan(50.0), QStringList({"late", "n01"}));
    EXPECT_EQ(heavierThan(80.0), QStringList({"n01"}));

    auto other = SqliteDatabase::open(dir.filePath(u"requests.store"_s), SqliteDatabase::OpenMode::existingOnly);
    ASSERT_TRUE(other);
    auto checkpoint = (*other)->prepare(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    ASSERT_TRUE(checkpoint);
    ASSERT_TRUE(checkpoint->step().value_or(false));
    EXPECT_EQ(checkpoint->columnInt64(0), 0) << "a reader kept the log from being written back";
}

TEST_F(StoreRequestTest, ReadingStoredRowsSeesTheSavedStateAndNeverWrites)
{
    const auto texts = [this](const QString& sql, const QVariantList& values) {
        QStringList out;
        auto read = context->readStored(QStringLiteral("Note"), sql, values,
                                        [&](const SqliteStatement& row) { out.append(row.columnText(0)); });
        EXPECT_TRUE(read) << (read ? "" : qPrintable(read.error().message()));
        return out;
    };
    EXPECT_EQ(texts(QStringLiteral("SELECT \"text\" FROM \"Note\" WHERE \"weight\" >= ?1 ORDER BY \"text\""),
                    {QVariant(8.0)}),
              QStringList({"n05", "n08", "n10"}));

    auto refused = context->readStored(QStringLiteral("Note"), QStringLiteral("DELETE FROM \"Note\""), {},
                                       [](const SqliteStatement&) {});
    EXPECT_FALSE(refused);
    EXPECT_EQ(texts(QStringLiteral("SELECT count(*) FROM \"Note\""), {}), QStringList({"12"}));

    auto unknown =
        context->readStored(QStringLiteral("Nothing"), QStringLiteral("SELECT 1"), {}, [](const SqliteStatement&) {});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind(), StoreError::Kind::unknownEntity);
}

} // namespace
