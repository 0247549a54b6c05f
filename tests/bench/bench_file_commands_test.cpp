/*
 * Exports a small bench to a JSON file and imports such files again, checking both the message for
 * the user and the rows in the store. The commands answer through a callback, so the helpers
 * exported and imported wait for it and return the outcome. Each test starts from a saved store
 * with one category and one project, and compares whole stores through CloudStore::allRows. The
 * account never signs in, so an import must not ask for a sync.
 */
#include "bench/bench_file_commands.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "cloud/bench_file.h"
#include "cloud/whole_bench.h"
#include "platform/http_transport.h"
#include "forge/token_store.h"
#include "model/bench_schema.h"
#include "model/category.h"
#include "model/project.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class BenchFileCommandsTest : public testing::Test {
protected:
    // Fills the store with two rows, a category and a project that belongs to it; the import test
    // counts on that number.
    void SetUp() override
    {
        requireSecretService();
        // A skip inside the helper returns only from the helper, so SetUp has to stop by itself
        // before it uses the keychain.
        if (IsSkipped())
            return;
        account =
            std::make_unique<SupabaseAuth>(BackendConfig{}, TokenStore(freshTestKeychain()), transport, std::nullopt);
        commands = std::make_unique<BenchFileCommands>(*context, wide, *account, transport);
        ASSERT_TRUE(context);
        auto* category = context->insert(ModelObject::make<Category>(u"Work"_s, 1, 0, Category::GitHubLinks::no));
        context->insert(ModelObject::make<Project>(u"Kiln"_s, category, Stage::idea, QString(),
                                                   QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        // Saved here, so a later hasChanges can only come from what a test did.
        ASSERT_TRUE(context->save());
    }

    // Runs the export and waits for what it says.
    BenchFileCommands::Outcome exported(const QString& path)
    {
        std::optional<BenchFileCommands::Outcome> outcome;
        commands->exportTo(path, [&outcome](const BenchFileCommands::Outcome& said) { outcome = said; });
        EXPECT_TRUE(waitUntil([&outcome] { return outcome.has_value(); }));
        return outcome.value_or(BenchFileCommands::Outcome{u"never finished"_s, {}});
    }
    // Takes the commands to import with, so a test can bring a file into a store other than the
    // fixture's.
    BenchFileCommands::Outcome imported(BenchFileCommands& into, const QString& path)
    {
        std::optional<BenchFileCommands::Outcome> outcome;
        into.importFrom(path, [&outcome](const BenchFileCommands::Outcome& said) { outcome = said; });
        EXPECT_TRUE(waitUntil([&outcome] { return outcome.has_value(); }));
        return outcome.value_or(BenchFileCommands::Outcome{u"never finished"_s, {}});
    }
    // Gives an empty array when the file cannot be opened.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Gives null when the store cannot be opened. Each call opens a store of its own, which is how
    // a test gets a second bench to import into.
    static std::unique_ptr<ModelContext> emptyStore()
    {
        return ModelContext::open({StoreConfiguration{u"bench"_s, QString(), benchSchema()}}).value_or(nullptr);
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    HTTPTransport transport;
    std::unique_ptr<SupabaseAuth> account;
    std::unique_ptr<ModelContext> context = emptyStore();
    // Built from references to the context, AppWide, account and transport, so it is declared
    // after them and destroyed before them.
    std::unique_ptr<BenchFileCommands> commands;
};

TEST_F(BenchFileCommandsTest, TheExportedFileHoldsTheBenchAndSaysNothing)
{
    const QString path = dir.filePath(u"bench.json"_s);

    // An empty outcome is success: the export has nothing to tell the user.
    EXPECT_EQ(exported(path), BenchFileCommands::Outcome{});

    const auto document = BenchFile::decode(contents(path));
    ASSERT_TRUE(document) << qPrintable(document.error().message());
    EXPECT_EQ(document->bench, CloudStore::allRows(*context));
}

TEST_F(BenchFileCommandsTest, AnExportThatCannotBeWrittenSaysWhy)
{
    // The folder does not exist and the export must not create it.
    const QString path = dir.filePath(u"no such folder/bench.json"_s);

    const BenchFileCommands::Outcome outcome = exported(path);

    EXPECT_EQ(outcome.message, u"Could not export the bench."_s);
    EXPECT_FALSE(outcome.detail.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(BenchFileCommandsTest, AnImportIntoAnEmptyStoreBringsEveryRowAndPushesEverythingAgain)
{
    const QString path = dir.filePath(u"bench.json"_s);
    ASSERT_EQ(exported(path), BenchFileCommands::Outcome{});
    auto other = emptyStore();
    BenchFileCommands into(*other, wide, *account, transport);
    // A push mark is set first so that its clearing shows. Imported rows can be older than the
    // mark, and a push that began from it would pass them over.
    wide.setCloudMarks(CloudStore::Marks{.received = {}, .pushedFrom = QDateTime::currentDateTimeUtc(), .user = {}});

    // The 2 rows are the category and the project from SetUp.
    EXPECT_EQ(imported(into, path), (BenchFileCommands::Outcome{u"Brought 2 rows."_s, QString()}));

    EXPECT_EQ(CloudStore::allRows(*other), CloudStore::allRows(*context));
    EXPECT_EQ(wide.cloudMarks().pushedFrom, std::nullopt);
    EXPECT_EQ(wide.cloudToken(), 0) << "signed out: no sync is asked for";
    // The same file a second time finds each row already present, so it reports nothing to bring
    // in rather than a count of zero.
    EXPECT_EQ(imported(into, path),
              (BenchFileCommands::Outcome{u"Nothing to bring in."_s,
                                          u"Everything in the file is already here, or here in a newer version."_s}));
}

TEST_F(BenchFileCommandsTest, AFileThatIsNoBenchIsRefusedAndTheStoreStaysAsItWas)
{
    const QString path = dir.filePath(u"cut.json"_s);
    ASSERT_EQ(exported(path), BenchFileCommands::Outcome{});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Half of a real export: it begins like a valid file but its JSON breaks off, so decoding has
    // to fail.
    file.resize(file.size() / 2);
    file.close();
    const auto before = CloudStore::allRows(*context);

    const auto outcome = imported(*commands, path);

    EXPECT_EQ(outcome.message, u"Could not import the bench."_s);
    EXPECT_TRUE(outcome.detail.startsWith(u"That file is not a Tavrin bench export."_s)) << qPrintable(outcome.detail);
    EXPECT_EQ(CloudStore::allRows(*context), before);
    // Equal rows alone are not enough; a refused import must also leave no unsaved change that a
    // later save would write.
    EXPECT_FALSE(context->hasChanges());
    // A file that is not there gets the same message as one that cannot be read as a bench.
    EXPECT_TRUE(imported(*commands, dir.filePath(u"missing.json"_s)).message == u"Could not import the bench."_s);
}

} // namespace
