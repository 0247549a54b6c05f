#include "account/account_fixture.h"

#include "cloud/schema_check.h"

using namespace Qt::StringLiterals;

namespace {

class SchemaCheck : public SignedInAccount {
protected:
    std::expected<std::optional<qint64>, CloudStore::SyncError> check()
    {
        std::optional<std::expected<std::optional<qint64>, CloudStore::SyncError>> answer;
        QObject context;
        CloudStore::checkSchema(CloudStore::Handle{.auth = auth.get(), .transport = &transport}, &context,
                                [&](auto result) { answer = std::move(result); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::unexpected(CloudStore::SyncError{SupabaseError::of(SupabaseError::Kind::noSession)}));
    }
    void sql(const QByteArray& statement) { ASSERT_TRUE(standIn->database().value(statement)); }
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
    sql("delete from tavrbench.schema_migrations");
    auto version = check();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, std::nullopt);
    sql("drop table tavrbench.schema_migrations");
    version = check();
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, std::nullopt);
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
