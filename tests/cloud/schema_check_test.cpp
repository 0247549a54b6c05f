#include "cloud_account.h"

#include "cloud/schema_check.h"

using namespace Qt::StringLiterals;

namespace {

class SchemaCheck : public CloudAccount {
protected:
    std::expected<std::optional<qint64>, CloudStore::SyncError> check()
    {
        std::optional<std::expected<std::optional<qint64>, CloudStore::SyncError>> answer;
        QObject context;
        CloudStore::checkSchema(handle(), &context,
                                [&](auto result) { answer = std::move(result); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::unexpected(CloudStore::SyncError{SupabaseError::of(SupabaseError::Kind::noSession)}));
    }
};

TEST_F(SchemaCheck, ReadsTheNewestAppliedMigration)
{
    const auto version = check();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, CloudStore::neededSchemaVersion);
    const auto sent = requestsTo("/rest/v1/schema_migrations");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().headers.value("accept-profile"), "tavrbench");
}

TEST_F(SchemaCheck, AnEmptyLedgerOrNoneGivesNoVersion)
{
    changeSchema("create table public.kept_ledger as select * from tavrbench.schema_migrations",
                 "drop table public.kept_ledger");
    changeSchema("delete from tavrbench.schema_migrations",
                 "insert into tavrbench.schema_migrations select * from public.kept_ledger");
    auto version = check();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, std::nullopt);
    changeSchema("alter table tavrbench.schema_migrations rename to gone_migrations",
                 "alter table tavrbench.gone_migrations rename to schema_migrations");
    version = check();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, std::nullopt);
}

// A step missing from the ledger, as a file the platform refused on its own
// leaves it, stops the version before it, however many later steps ran.
TEST_F(SchemaCheck, AStepMissingFromTheLedgerStopsTheVersionBeforeIt)
{
    changeSchema("delete from tavrbench.schema_migrations where version = 34",
                 "insert into tavrbench.schema_migrations values (34)");
    auto version = check();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, 33);
    changeSchema("delete from tavrbench.schema_migrations where version = 25",
                 "insert into tavrbench.schema_migrations values (25)");
    version = check();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, 24);
}

TEST_F(SchemaCheck, OtherRefusalsAndBrokenRepliesFail)
{
    standIn->inject("/rest/v1/schema_migrations", AccountStandIn::Fault::serverError);
    auto version = check();
    ASSERT_FALSE(version);
    ASSERT_TRUE(version.error().backend());
    EXPECT_EQ(version.error().backend()->status, 503);
    standIn->inject("/rest/v1/schema_migrations", AccountStandIn::Fault::wrongShape);
    version = check();
    ASSERT_FALSE(version);
    ASSERT_TRUE(version.error().backend());
    EXPECT_EQ(version.error().backend()->kind, SupabaseError::Kind::unreadable);
}

} // namespace
