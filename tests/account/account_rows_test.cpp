#include "account/account_rows.h"
#include "account/tavrin_client.h"
#include "account/web_replies.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString rowID = u"6f1c2d3e-0000-4000-8000-000000000001"_s;

// One row read as a reply's first element, or what the user is told.
template <typename Row> std::expected<Row, QString> readRow(const QByteArray& json)
{
    auto row = Row::read(QJsonDocument::fromJson(json).object(), {u"0"_s});
    if (!row)
        return std::unexpected(describeReadFailure(row.error()));
    return std::move(*row);
}

template <typename Reply> QString replyFailure(const QByteArray& body)
{
    const auto reply = Reply::read(body);
    return reply ? u"read"_s : describeReadFailure(reply.error());
}

TEST(AccountRows, APackageRowWithOnlyItsIdAndNameReadsWithEverythingElseAbsent)
{
    const auto row = readRow<AccountRows::Package>(R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","package_name":"left-pad"})");
    ASSERT_TRUE(row) << row.error().toStdString();
    EXPECT_EQ(row->id, QUuid::fromString(rowID));
    EXPECT_EQ(row->package_name, u"left-pad"_s);
    EXPECT_FALSE(row->name || row->registry || row->installed_version || row->versions_by_repo || row->projects ||
                 row->last_checked);
}

TEST(AccountRows, ARowThatBreaksItsRecordSaysWhichColumn)
{
    struct Case {
        const char* what;
        QByteArray json;
        QString told;
    };
    const QByteArray id = R"("id":"6f1c2d3e-0000-4000-8000-000000000001")";
    const Case cases[] = {
        {"a missing required column", "{" + id + "}", u"column package_name is missing"_s},
        {"null where a value is required", "{" + id + R"(,"package_name":null})",
         u"column package_name is not what this build expects"_s},
        {"a list element of another type", "{" + id + R"(,"package_name":"a","projects":["web",3]})",
         u"column projects is not what this build expects"_s},
        {"a version of another type", "{" + id + R"(,"package_name":"a","versions_by_repo":{"web":2}})",
         u"column versions_by_repo.web is not what this build expects"_s},
        {"an id that is no UUID", R"({"id":"42","package_name":"a"})", u"Not an identifier: 42"_s},
        {"a bare calendar date", "{" + id + R"(,"package_name":"a","last_checked":"2026-03-01"})",
         u"Not a date: 2026-03-01"_s},
    };
    for (const Case& test : cases) {
        const auto row = readRow<AccountRows::Package>(test.json);
        ASSERT_FALSE(row) << test.what;
        EXPECT_EQ(row.error(), test.told) << test.what;
    }
}

TEST(AccountRows, DatesReadWithOrWithoutFractionsAndWithAnyZone)
{
    const QDateTime expected = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 5), Qt::UTC);
    const std::pair<const char*, QDateTime> dates[] = {
        {"2026-03-01T12:30:05Z", expected},
        {"2026-03-01T12:30:05.250+00:00", expected.addMSecs(250)},
        {"2026-03-01T12:30:05.123456+00:00", expected.addMSecs(123)},
        {"2026-03-01T14:30:05+02:00", expected},
    };
    for (const auto& [text, when] : dates) {
        const auto row = readRow<AccountRows::Account>(
            QByteArray(R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","username":"octo","created_at":")") + text +
            R"("})");
        ASSERT_TRUE(row) << text << ": " << row.error().toStdString();
        EXPECT_EQ(row->created_at, when) << text;
    }
}

TEST(AccountRows, OptionalColumnsKeepTheirTypeAndUnknownOnesAreIgnored)
{
    const auto service = readRow<AccountRows::Service>(
        R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","service_id":"github","sort_order":"1"})");
    ASSERT_FALSE(service);
    EXPECT_EQ(service.error(), u"column sort_order is not what this build expects"_s);
    const auto analysis = readRow<AccountRows::Analysis>(
        R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","repo":"github:acme/web","package_name":"react",)"
        R"("added_later":{"x":1},"blockers":[{"name":"react-dom","constraint":"^18"}],"upgrade_plan":[{"name":"react","to":"19.0.0"}]})");
    ASSERT_TRUE(analysis) << analysis.error().toStdString();
    EXPECT_EQ(analysis->blockers->first().constraint, u"^18"_s);
    EXPECT_EQ(analysis->upgrade_plan->first().to, u"19.0.0"_s);
    EXPECT_FALSE(readRow<AccountRows::Analysis>(
        R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","repo":"r","package_name":"p","upgrade_plan":[{"name":"react"}]})"));

    const auto package = readRow<AccountRows::Package>(
        R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","package_name":"a","versions_by_repo":{"web":null,"api":"1.2.0"}})");
    ASSERT_TRUE(package);
    EXPECT_EQ(package->versions_by_repo, (QMap<QString, std::optional<QString>>{{u"web"_s, std::nullopt}, {u"api"_s, u"1.2.0"_s}}));
}

TEST(WebReplies, ScanListingAndRegistrationRepliesReadWholeOrNotAtAll)
{
    EXPECT_EQ(replyFailure<WebReplies::ScanPayload>(R"({"packages":[],"stacks":[],"reposScanned":2})"), u"read"_s);
    EXPECT_EQ(replyFailure<WebReplies::ScanPayload>(R"({"packages":[],"reposScanned":2})"), u"column stacks is missing"_s);
    EXPECT_EQ(replyFailure<WebReplies::ScanPayload>(R"({"packages":[],"stacks":[],"reposScanned":"2"})"),
              u"column reposScanned is not what this build expects"_s);
    EXPECT_EQ(replyFailure<WebReplies::ScanPayload>(
                  R"({"packages":[{"packageName":"a","displayName":"A","registry":"npm","repos":[]}],"stacks":[],"reposScanned":1})"),
              u"column packages is not what this build expects"_s);
    EXPECT_EQ(replyFailure<WebReplies::GitHubRegistration>(R"({"installations":[]})"), u"read"_s);
    EXPECT_EQ(replyFailure<WebReplies::GitHubRegistration>(R"({"installations":[{"installationId":1.5,"accountLogin":"a","accountType":"User"}]})"),
              u"column installations.installationId is not what this build expects"_s);
    EXPECT_EQ(replyFailure<WebReplies::Listing>("[]"), u"a value is not what this build expects"_s);
    EXPECT_NE(replyFailure<WebReplies::Listing>("<html>502</html>"), u"read"_s);
}

TEST(WebReplies, OnlyTheExactCodeAsksForTheSecondFactor)
{
    EXPECT_TRUE(TavrinClient::isMFARequired(R"({"code":"mfa_required"})"));
    for (const QByteArray& body : {QByteArray(R"({"code":"MFA_REQUIRED"})"), QByteArray(R"({"code":7})"), QByteArray(),
                                  QByteArray(R"(["mfa_required"])"), QByteArray(R"({"code":"mfa_required "})")})
        EXPECT_FALSE(TavrinClient::isMFARequired(body)) << body.toStdString();
}

TEST(TavrinError, EachRefusalSaysWhatHappened)
{
    EXPECT_EQ(SupabaseError::of(TavrinError::Kind::nameTaken, u"app"_s, u"github:someone/app"_s).errorDescription(),
              u"Tavrin already has a project called app, backed by github:someone/app. Two repositories cannot share a "
              "short name there."_s);
    EXPECT_EQ(SupabaseError::of(TavrinError::Kind::contactRateLimited).errorDescription(),
              u"Tavrin takes three messages every ten minutes. Try again in a few minutes."_s);
}

} // namespace
