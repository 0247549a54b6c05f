#include "cloud_account.h"
#include "synced_computer.h"

#include "cloud/bench_file.h"
#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"

using namespace Qt::StringLiterals;

namespace {

class BenchBetweenAccounts : public CloudAccount {};

// File ▸ Export Bench on alice's computer, File ▸ Import Bench on another
// that is signed in: into bob's account, every record comes in under an id
// of its own, the references among them kept, and syncs there, alice's
// account left as it was; into alice's own account on another computer,
// the records keep their ids and nothing is doubled.
TEST_F(BenchBetweenAccounts, AnImportedBenchSyncsIntoTheImportersAccount)
{
    Keychain bobsKeychain = freshTestKeychain();
    SignedInPerson bob = anotherPerson(u"bob@example.com"_s, bobsKeychain);
    const struct {
        const char* name;
        SupabaseAuth* into;
    } rows[] = {{"into another person's account", bob.auth.get()}, {"into the same account elsewhere", auth.get()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* table : {"time_entries", "tasks", "projects", "categories", "tombstones"})
            sql(QByteArray("delete from tavrbench.") + table);
        Computer alices;
        auto* category = alices.bench->insert(ModelObject::make<Category>(u"Clay"_s, 0, 0, Category::GitHubLinks::no));
        auto* kiln = alices.bench->insert(
            ModelObject::make<Project>(u"Kiln"_s, category, Stage::idea, QString(), at(1), std::nullopt, QString()));
        alices.bench
            ->insert(ModelObject::make<ProjectTask>(u"Glaze"_s, QString(), TaskColumn::todo, Priority{}, NextKind{},
                                                    std::nullopt, at(1), 1.0))
            ->setProject(kiln);
        alices.bench->insert(ModelObject::make<TimeEntry>(kiln, u"Firing"_s, at(1)));
        ASSERT_TRUE(saveBench(*alices.bench));
        ASSERT_TRUE(round(alices));
        const CloudRows::Batch alicesBefore = comparable(accountRows());
        const auto document = BenchFile::decode(BenchFile::encode(CloudStore::allRows(*alices.bench), at(2)));
        ASSERT_TRUE(document);

        Computer importer;
        const auto brought =
            BenchFile::bringIn(*document, *importer.bench, BenchFile::AccountRecords::of(accountRows(*row.into)),
                               QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(brought) << qPrintable(brought.error().message());
        const auto synced = syncRoundAs(*row.into, *importer.bench, importer.marks, importer.device);
        ASSERT_TRUE(synced) << synced.error().errorDescription().toStdString();

        const CloudRows::Batch theirs = accountRows(*row.into);
        EXPECT_EQ(rowsText(comparable(CloudStore::allRows(*importer.bench))), rowsText(comparable(theirs)));
        ASSERT_EQ(theirs.projects.size(), 1) << "nothing doubled";
        ASSERT_EQ(theirs.tasks.size(), 1);
        ASSERT_EQ(theirs.timeEntries.size(), 1);
        EXPECT_EQ(theirs.tasks.first().project_id, theirs.projects.first().id);
        EXPECT_EQ(theirs.timeEntries.first().project_id, theirs.projects.first().id);
        EXPECT_EQ(theirs.projects.first().category_id, theirs.categories.value(0).id);
        EXPECT_EQ(theirs.projects.first().id == kiln->id(), row.into == auth.get());
        EXPECT_EQ(rowsText(comparable(accountRows())), rowsText(alicesBefore)) << "alice's account is untouched";
    }
}

} // namespace
