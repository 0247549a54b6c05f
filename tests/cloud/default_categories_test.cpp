#include "cloud_account.h"
#include "synced_computer.h"

#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/default_categories.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "platform/defaults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <list>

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

// One person of the backend, signed in with a session of their own.
struct Person {
    QByteArray id;
    SupabaseAuth* auth = nullptr;
};

// Every account of one backend holds its own defaults, once however many
// computers sign in, and nobody's rows or deletions reach, or stop, another
// account: for two people on one backend, one person's computers signed in
// one after the other, a person who switches to another account and replaces
// the bench, and an account made by the version that gave every account the
// same ids for the defaults; with the defaults left alone, the samples removed
// on one computer, a default deleted on one, and a project put in a default,
// which another computer had deleted, before the first sign-in.
class DefaultsOnOneBackend : public DefaultCategories {
protected:
    enum class Setup { twoPeople, computersInTurn, switchesAccounts, madeByTheVersionBefore };
    enum class Change { none, samplesRemoved, defaultDeleted, placedBeforeSignIn };
    // The defaults' ids of a fresh store: its own, or as the version before
    // gave them in every account.
    enum class SeedIDs { fresh, shared };
    // A deleted default's name; the one a project is put in.
    static inline const QString deleted = u"Software"_s;

    void SetUp() override
    {
        DefaultCategories::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SignedInPerson bob = anotherPerson(u"bob@example.com"_s, bobsKeychain);
        bobsID = bob.id;
        bobsAuth = std::move(bob.auth);
    }

    Person alice() { return {.id = userID, .auth = auth.get()}; }
    Person bob() { return {.id = bobsID, .auth = bobsAuth.get()}; }

    void roundAs(const Person& person, Computer& computer)
    {
        const auto result = syncRoundAs(*person.auth, *computer.bench, computer.marks, computer.device);
        ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
    }

    // What `person`'s account holds, read whole through their session.
    CloudRows::Batch rowsOf(const Person& person)
    {
        const CloudStore::Handle handle{.auth = person.auth, .transport = &transport};
        const auto token = bearer(*person.auth);
        EXPECT_TRUE(token);
        const auto pulled = sync<CloudStore::Pulled>([&](QObject* context, auto done) {
            CloudStore::pull(handle, CloudStore::Marks{}, holdsNothing, token.value_or(QString()), context, done);
        });
        EXPECT_TRUE(pulled);
        return pulled ? pulled->batch : CloudRows::Batch{};
    }

    // Each project's name with its category's name ("" for none), sorted.
    static QStringList placements(const CloudRows::Batch& rows)
    {
        QHash<QUuid, QString> names;
        for (const CloudRows::CategoryRow& row : rows.categories)
            names.insert(row.id, row.name);
        QStringList placed;
        for (const CloudRows::ProjectRow& row : rows.projects)
            placed.append(row.name + u" in "_s + (row.category_id ? names.value(*row.category_id, u"?"_s) : QString()));
        placed.sort();
        return placed;
    }
    static QStringList categoryNames(const CloudRows::Batch& rows)
    {
        QStringList names;
        for (const CloudRows::CategoryRow& row : rows.categories)
            names.append(row.name);
        names.sort();
        return names;
    }

    // The change made on an account's first computer once it synced.
    void changeFirst(Computer& computer, Change change)
    {
        switch (change) {
        case Change::none:
            return;
        case Change::samplesRemoved:
            SeedData::removeDemo(*computer.bench);
            return;
        case Change::defaultDeleted:
        case Change::placedBeforeSignIn:
            return deleteDefault(computer);
        }
    }
    static void deleteDefault(Computer& computer)
    {
        for (Category* category : computer.bench->fetch<Category>().value_or(QList<Category*>{}))
            if (category->name() == deleted)
                computer.bench->remove(category);
        ASSERT_TRUE(saveBench(*computer.bench));
    }
    // The change made on a later computer of the account before it signs in.
    void changeLater(Computer& computer, Change change)
    {
        if (change != Change::placedBeforeSignIn)
            return;
        Category* software = nullptr;
        for (Category* category : computer.bench->fetch<Category>().value_or(QList<Category*>{}))
            if (category->name() == deleted)
                software = category;
        ASSERT_NE(software, nullptr);
        computer.bench->insert(
            ModelObject::make<Project>(u"Kiln"_s, software, Stage::idea, QString(), at(1), std::nullopt, QString()));
        ASSERT_TRUE(saveBench(*computer.bench));
    }

    // A fresh store as the version before made it: the defaults under the
    // ids it gave them in every account.
    static void withSharedIDs(Computer& computer)
    {
        for (Category* category : computer.bench->fetch<Category>().value_or(QList<Category*>{}))
            category->setId(SeedData::sharedDefaultIDs().key(category->name()));
        ASSERT_TRUE(computer.bench->save());
    }
    // An account made by that version: its defaults' rows under those ids.
    void sharedDefaultsIn(const Person& person)
    {
        QJsonArray rows;
        for (qsizetype position = 0; position < SeedData::categories().size(); ++position) {
            const SeedData::CategorySpec& spec = SeedData::categories()[position];
            rows.append(QJsonObject{
                {u"id"_s, SeedData::sharedDefaultIDs().key(spec.name).toString(QUuid::WithoutBraces)},
                {u"name"_s, spec.name},
                {u"hue_index"_s, spec.hueIndex},
                {u"sort_index"_s, position},
                {u"links_to_github"_s, spec.links == Category::GitHubLinks::yes},
                {u"updated_at"_s, SeedData::defaultCategoryTime().toString(Qt::ISODateWithMs)}});
        }
        ASSERT_TRUE(standIn->insertRows(person.id, "categories", rows));
    }

    static FreshComputer& addComputer(std::list<FreshComputer>& computers, SeedIDs ids)
    {
        FreshComputer& computer = computers.emplace_back();
        if (ids == SeedIDs::shared)
            withSharedIDs(computer);
        return computer;
    }
    // An account's first computer: synced, changed, and synced again.
    FreshComputer& firstComputer(std::list<FreshComputer>& computers, const Person& person, Change change,
                                 SeedIDs ids = SeedIDs::fresh)
    {
        FreshComputer& computer = addComputer(computers, ids);
        roundAs(person, computer);
        changeFirst(computer, change);
        roundAs(person, computer);
        return computer;
    }
    // A later computer of the account: changed before it signs in, synced.
    FreshComputer& laterComputer(std::list<FreshComputer>& computers, const Person& person, Change change,
                                 SeedIDs ids = SeedIDs::fresh)
    {
        FreshComputer& computer = addComputer(computers, ids);
        changeLater(computer, change);
        roundAs(person, computer);
        return computer;
    }

    void emptyBackend()
    {
        for (const char* table : {"tasks", "projects", "categories", "tombstones"})
            sql(QByteArray("delete from tavrbench.") + table);
    }

    QByteArray bobsID;
    Keychain bobsKeychain = freshTestKeychain();
    std::unique_ptr<SupabaseAuth> bobsAuth;
};

TEST_F(DefaultsOnOneBackend, EveryAccountHoldsItsOwnDefaultsAndEveryProjectKeepsItsCategory)
{
    const std::pair<const char*, Setup> setups[] = {
        {"two people on one backend", Setup::twoPeople},
        {"one person's computers in turn", Setup::computersInTurn},
        {"a person who switches accounts and replaces the bench", Setup::switchesAccounts},
        {"an account made by the version before", Setup::madeByTheVersionBefore}};
    const std::pair<const char*, Change> changes[] = {
        {"defaults untouched", Change::none},
        {"samples removed on one computer", Change::samplesRemoved},
        {"a default deleted on one", Change::defaultDeleted},
        {"a project put in a default that another computer deleted, before the first sign-in",
         Change::placedBeforeSignIn}};

    for (const auto& [setupName, setup] : setups)
        for (const auto& [changeName, change] : changes) {
            SCOPED_TRACE(std::string(setupName) + ", " + changeName);
            emptyBackend();
            // The computers each account ends with; the accounts a default
            // was deleted in, and the one a later computer signed into.
            QList<std::pair<Person, QList<const Computer*>>> accounts;
            QSet<QByteArray> deletedIn;
            if (change == Change::defaultDeleted || change == Change::placedBeforeSignIn)
                deletedIn.insert(alice().id);
            Person later = alice();
            std::list<FreshComputer> computers;
            switch (setup) {
            case Setup::twoPeople: {
                FreshComputer& first = firstComputer(computers, alice(), change);
                FreshComputer& second = laterComputer(computers, bob(), change);
                roundAs(alice(), first);
                roundAs(bob(), second);
                later = bob();
                accounts = {{alice(), {&first}}, {bob(), {&second}}};
                break;
            }
            case Setup::computersInTurn: {
                FreshComputer& first = firstComputer(computers, alice(), change);
                FreshComputer& second = laterComputer(computers, alice(), change);
                FreshComputer& third = laterComputer(computers, alice(), Change::none);
                for (Computer* computer : {&first, &second, &third, &first})
                    roundAs(alice(), *computer);
                accounts = {{alice(), {&first, &second, &third}}};
                break;
            }
            case Setup::switchesAccounts: {
                FreshComputer& switching = firstComputer(computers, alice(), change);
                // Replacing the bench empties it and forgets the marks; the
                // new account's first sync follows at once, no launch between.
                ASSERT_TRUE(CloudStore::clearBench(*switching.bench));
                switching.marks = {};
                changeLater(switching, change);
                roundAs(bob(), switching);
                FreshComputer& bobs = laterComputer(computers, bob(), Change::none);
                roundAs(bob(), switching);
                later = bob();
                accounts = {{alice(), {}}, {bob(), {&switching, &bobs}}};
                break;
            }
            case Setup::madeByTheVersionBefore: {
                sharedDefaultsIn(alice());
                FreshComputer& old = firstComputer(computers, alice(), change, SeedIDs::shared);
                FreshComputer& fresh = laterComputer(computers, alice(), change);
                roundAs(alice(), old);
                roundAs(alice(), fresh);
                // Another person's bench from that version, never synced,
                // with its own deletion of the default the old ids share.
                FreshComputer& bobs = addComputer(computers, SeedIDs::shared);
                if (change == Change::defaultDeleted) {
                    deleteDefault(bobs);
                    deletedIn.insert(bob().id);
                }
                roundAs(bob(), bobs);
                accounts = {{alice(), {&old, &fresh}}, {bob(), {&bobs}}};
                break;
            }
            }

            for (const auto& [person, held] : accounts) {
                SCOPED_TRACE("the account of " + person.id.toStdString());
                const CloudRows::Batch rows = rowsOf(person);
                QStringList expected;
                for (const SeedData::CategorySpec& spec : SeedData::categories())
                    expected.append(spec.name);
                // A default deleted stays deleted, unless a project went
                // into it since, elsewhere: then it stays for that project.
                const bool deletedHere = deletedIn.contains(person.id);
                const bool placedHere = change == Change::placedBeforeSignIn && person.id == later.id;
                if (deletedHere && !placedHere)
                    expected.removeAll(deleted);
                expected.sort();
                EXPECT_EQ(categoryNames(rows).join(u", "_s).toStdString(), expected.join(u", "_s).toStdString());
                const QStringList placed = placements(rows);
                EXPECT_EQ(placed.filter(u" in ?"_s), QStringList()) << "a project points at a category it lacks";
                EXPECT_EQ(placed.contains(u"Kiln in Software"_s), placedHere) << placed.join(u"; "_s).toStdString();
                // Samples removed stay removed: a later computer's own,
                // untouched, do not come back into a bench without projects.
                if (change == Change::samplesRemoved && person.id == alice().id) {
                    EXPECT_EQ(placed, QStringList());
                }
                // Every sample keeps its category, but where the user deleted it.
                for (const CloudRows::ProjectRow& project : rows.projects) {
                    const auto spec =
                        std::ranges::find(SeedData::projects(), project.name, &SeedData::ProjectSpec::name);
                    if (spec != SeedData::projects().end() && !(deletedHere && spec->categoryName == deleted)) {
                        EXPECT_TRUE(placed.contains(project.name + u" in "_s + spec->categoryName))
                            << project.name.toStdString();
                    }
                }
                const std::string account = rowsText(comparable(rows));
                for (const Computer* computer : held)
                    EXPECT_EQ(rowsText(comparable(CloudStore::allRows(*computer->bench))), account);
            }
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

// A fresh computer whose user worked in a sample before signing in to an
// account that already holds a bench: that sample, with its new and
// reworded tasks, its time and its detail, is theirs and reaches the
// account; the samples nobody touched go, as the account has its own.
TEST_F(DefaultCategories, ASampleWorkedInBeforeTheFirstSignInSyncs)
{
    FreshComputer first;
    round(first);
    FreshComputer second;
    Project* sample = nullptr;
    for (Project* project : second.bench->fetch<Project>().value_or(QList<Project*>{}))
        if (project->name() == SeedData::projects().at(0).name)
            sample = project;
    ASSERT_NE(sample, nullptr);
    auto* added = second.bench->insert(ModelObject::make<ProjectTask>(
        u"Mine"_s, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt, std::nullopt, at(2), 99.0));
    added->setProject(sample);
    sample->tasks().first()->setTitle(u"Reworded"_s);
    sample->setDetail(u"My own detail"_s);
    second.bench->insert(ModelObject::make<TimeEntry>(sample, u"25 minutes"_s, at(2)));
    ASSERT_TRUE(saveBench(*second.bench));

    round(second);
    round(first);

    EXPECT_FALSE(sample->isDeleted());
    const CloudRows::Batch account = accountRows();
    const auto row = std::ranges::find(account.projects, sample->id(), &CloudRows::ProjectRow::id);
    ASSERT_NE(row, account.projects.end()) << "the sample worked in reaches the account";
    EXPECT_EQ(row->detail, u"My own detail"_s);
    const QStringList titles = [&] {
        QStringList its;
        for (const CloudRows::TaskRow& task : account.tasks)
            if (task.project_id == sample->id())
                its.append(task.title);
        return its;
    }();
    EXPECT_TRUE(titles.contains(u"Mine"_s));
    EXPECT_TRUE(titles.contains(u"Reworded"_s));
    ASSERT_EQ(account.timeEntries.size(), 1);
    EXPECT_EQ(account.timeEntries.first().project_id, sample->id());
    // The first computer's samples and this one, none of the second's others.
    EXPECT_EQ(account.projects.size(), SeedData::projects().size() + 1);
    expectAlike({&first, &second});
}

} // namespace
