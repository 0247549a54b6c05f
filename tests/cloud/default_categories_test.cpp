#include "cloud_account.h"
#include "synced_computer.h"

#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "platform/defaults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A computer whose fresh store got what every first launch gives it: the
// default categories and the demo bench.
struct FreshComputer : Computer {
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};

    FreshComputer()
    {
        const auto categories = SeedData::categoriesByName(*bench);
        EXPECT_TRUE(categories);
        EXPECT_TRUE(SeedData::seedIfNeeded(*bench, defaults, categories.value_or(SeedData::CategoriesByName{}),
                                           QDateTime::currentDateTimeUtc()));
        EXPECT_TRUE(saveBench(*bench));
    }
    QList<Category*> categories() const { return bench->fetch<Category>().value_or(QList<Category*>{}); }
};

class DefaultCategories : public CloudAccount {
protected:
    void round(Computer& computer)
    {
        const auto result = syncRound(*computer.bench, computer.marks, computer.device);
        ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
    }
    // A category row as an earlier version made it: a fresh id of its own.
    void addAccountCategory(const QUuid& id, const QString& name, int hue)
    {
        ASSERT_TRUE(standIn->insertRows(userID, "categories",
                                        QJsonArray{QJsonObject{{u"id"_s, id.toString(QUuid::WithoutBraces)},
                                                               {u"name"_s, name},
                                                               {u"hue_index"_s, hue},
                                                               {u"sort_index"_s, 0},
                                                               {u"links_to_github"_s, false},
                                                               {u"updated_at"_s, u"2026-01-02T03:04:05.000Z"_s}}}));
    }
    void expectAlike(const QList<const Computer*>& computers)
    {
        const std::string account = rowsText(comparable(accountRows()));
        for (const Computer* computer : computers)
            EXPECT_EQ(rowsText(comparable(CloudStore::allRows(*computer->bench))), account);
    }
};

// Every fresh store makes the same defaults, so two benches signed in one
// after the other hold them once, as does the account. Removing the demo on
// the first takes the defaults it used with it, and the second's fresh copies
// of them, being older than that removal, do not bring them back.
TEST_F(DefaultCategories, TwoBenchesSignedInOneAfterTheOtherHoldTheDefaultsOnce)
{
    enum class Demo { kept, removed };
    struct Row {
        const char* name;
        Demo demo;
        qsizetype categories;
    };
    for (const auto& [name, demo, categories] :
         {Row{"demo kept", Demo::kept, SeedData::categories().size()}, Row{"demo removed", Demo::removed, 0}}) {
        SCOPED_TRACE(name);
        for (const char* table : {"tasks", "projects", "categories", "tombstones"})
            sql(QByteArray("delete from tavrbench.") + table);
        FreshComputer first;
        if (demo == Demo::removed)
            SeedData::removeDemo(*first.bench);
        round(first);
        FreshComputer second;
        round(second);
        round(first);

        EXPECT_EQ(accountRows().categories.size(), categories);
        for (const FreshComputer* computer : {&first, &second})
            EXPECT_EQ(computer->categories().size(), categories);
        expectAlike({&first, &second});
    }
}

// Copies of a default category that earlier versions made on every computer
// go where the user never changed them; a copy that holds a project, and one
// whose hue was changed, stay (a fresh bench's own default of that name
// folds into them), and every project keeps its category.
TEST_F(DefaultCategories, CopiesThatEarlierVersionsMadeMergeIntoOne)
{
    const QUuid untouched = QUuid::createUuid(), holding = QUuid::createUuid(), recoloured = QUuid::createUuid();
    addAccountCategory(untouched, u"Sculpture"_s, 0);
    addAccountCategory(holding, u"Sculpture"_s, 0);
    addAccountCategory(recoloured, u"Print"_s, 5);
    const QUuid torso = QUuid::createUuid();
    ASSERT_TRUE(standIn->insertRows(userID, "projects",
                                    QJsonArray{QJsonObject{{u"id"_s, torso.toString(QUuid::WithoutBraces)},
                                                           {u"category_id"_s, holding.toString(QUuid::WithoutBraces)},
                                                           {u"name"_s, u"Torso"_s},
                                                           {u"stage"_s, u"idea"_s},
                                                           {u"detail"_s, QString()},
                                                           {u"closing_note"_s, QString()},
                                                           {u"is_unseen"_s, false},
                                                           {u"files_upgrades"_s, false},
                                                           {u"created_at"_s, u"2026-01-02T03:04:05.000Z"_s},
                                                           {u"updated_at"_s, u"2026-01-02T03:04:05.000Z"_s}}}));

    FreshComputer first;
    round(first);
    FreshComputer second;
    round(second);
    round(first);

    const CloudRows::Batch account = accountRows();
    QSet<QUuid> kept;
    for (const CloudRows::CategoryRow& row : account.categories)
        kept.insert(row.id);
    EXPECT_EQ(account.categories.size(), SeedData::categories().size());
    EXPECT_EQ(std::ranges::count(account.categories, u"Sculpture"_s, &CloudRows::CategoryRow::name), 1);
    EXPECT_FALSE(kept.contains(untouched));
    EXPECT_TRUE(kept.contains(holding));
    EXPECT_TRUE(kept.contains(recoloured));
    const auto torsoRow = std::ranges::find(account.projects, torso, &CloudRows::ProjectRow::id);
    ASSERT_NE(torsoRow, account.projects.end());
    EXPECT_EQ(torsoRow->category_id, holding);
    expectAlike({&first, &second});
}

} // namespace
