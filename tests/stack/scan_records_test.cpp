/*
 * Decodes the account's JSON records and checks which gaps they tolerate and how their identities
 * are formed. Each decoder gives either a complete record or nothing, so a single bad field
 * refuses the whole object. Keys that may be absent or null become empty optionals, and those that
 * are required do not.
 */
#include "stack/scan_repo.h"
#include "stack/scan_result.h"
#include "stack/tavrin_linked_account.h"
#include "stack/tavrin_profile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Text that does not parse gives an empty object rather than an error, so the JSON in a refusal
// case has to be valid for the case to test the key it is about.
QJsonValue objectJSON(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(TavrinProfileTest, DecodesNullOptionalsAndRefusesAMissingRequiredKey)
{
    // Both optional keys are present but null here, which must read the same as absent.
    const std::optional<TavrinProfile> bare = TavrinProfile::decode(objectJSON(
        R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","email":"a@b.c","include_prerelease":false,"created_at":null,"scan_repos":null})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->created_at, std::nullopt);
    EXPECT_EQ(bare->scan_repos, std::nullopt);

    // The time 09:30:00.250 at +02:00 is 07:30:00.250 in UTC, milliseconds included. The
    // repository acme/api names no provider and gets the github prefix, while keys with a prefix
    // stay as they are. The unknown key extra is ignored.
    const std::optional<TavrinProfile> full = TavrinProfile::decode(objectJSON(
        R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","email":"a@b.c","include_prerelease":true,"created_at":"2025-03-01T09:30:00.250+02:00","scan_repos":["github:acme/web","acme/api","gitlab:g/s/app"],"extra":1})"));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->include_prerelease);
    EXPECT_EQ(full->created_at, QDateTime(QDate(2025, 3, 1), QTime(7, 30, 0, 250), Qt::UTC));
    EXPECT_EQ(full->scanRepoKeys(), (QStringList{u"github:acme/web"_s, u"github:acme/api"_s, u"gitlab:g/s/app"_s}));
    // A time without a fraction and with Z as its zone is read too, and scan_repos may be left out
    // altogether.
    EXPECT_EQ(
        TavrinProfile::decode(
            objectJSON(
                R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","email":"a@b.c","include_prerelease":false,"created_at":"2025-03-01T09:30:00Z"})"))
            ->created_at,
        QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));

    // The first text lacks include_prerelease. The others show that optional does not mean
    // lenient: an unreadable time or a number among the repositories refuses the record instead of
    // being dropped, and so does an id that is no UUID.
    for (
        const char* refused :
        {R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","email":"a@b.c"})",
         R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","email":"a@b.c","include_prerelease":false,"created_at":"yesterday"})",
         R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","email":"a@b.c","include_prerelease":false,"scan_repos":[1]})",
         R"({"id":"not a uuid","email":"a@b.c","include_prerelease":false})"})
        EXPECT_EQ(TavrinProfile::decode(objectJSON(refused)), std::nullopt) << refused;
}

TEST(ScanRepoTest, DecodesWithoutItsOptionalsAndIsKeyedByProvider)
{
    const std::optional<ScanRepo> repo = ScanRepo::decode(objectJSON(
        R"({"full_name":"group/sub/app","name":"app","owner_login":"group","is_private":true,"provider":"gitlab"})"));
    ASSERT_TRUE(repo);
    // The key joins provider and full name, so the nested group path stays whole.
    EXPECT_EQ(repo->id(), u"gitlab:group/sub/app"_s);
    EXPECT_EQ(repo->language, std::nullopt);
    // This one is refused for its missing is_private, whereas a missing language was accepted
    // above.
    EXPECT_EQ(ScanRepo::decode(objectJSON(R"({"full_name":"a/b","name":"b","owner_login":"a","provider":"github"})")),
              std::nullopt);
}

TEST(ScanResultTest, PackagesKeepRepositoriesWithoutAVersion)
{
    const std::optional<ScanResult::Package> package = ScanResult::Package::decode(objectJSON(
        R"({"packageName":"react","displayName":"React","registry":"npm","repos":["github:a/b"],"versionsByRepo":{"github:a/b":"18.2.0","github:a/c":null}})"));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->versionsByRepo.value(u"github:a/b"_s), u"18.2.0"_s);
    // Looking up an absent key would give an empty optional as well, so only this check proves
    // that the repository with a null version was kept.
    EXPECT_TRUE(package->versionsByRepo.contains(u"github:a/c"_s));
    EXPECT_EQ(package->versionsByRepo.value(u"github:a/c"_s), std::nullopt);
    // The versionsByRepo key is required even when the package lists no repository.
    EXPECT_EQ(ScanResult::Package::decode(
                  objectJSON(R"({"packageName":"react","displayName":"React","registry":"npm","repos":[]})")),
              std::nullopt);

    const std::optional<ScanResult::Stack> node =
        ScanResult::Stack::decode(objectJSON(R"({"packageName":"node","name":"Node.js","repos":["github:a/b"]})"));
    ASSERT_TRUE(node);
    const ScanResult::Package runtime{u"node"_s, u"Node"_s, u"runtime"_s, {}, {}, {}};
    // A stack entry and a runtime package of the same name share one id although their display
    // names differ, Node.js and Node, so the two can be matched.
    EXPECT_EQ(node->id(), runtime.id());
    // A repository alone is not enough for a skipped entry.
    EXPECT_EQ(ScanResult::Skipped::decode(objectJSON(R"({"repo":"github:a/b"})")), std::nullopt);
}

TEST(TavrinLinkedAccountTest, TheSameNameOnTwoForgesIsTwoAccounts)
{
    const QUuid id = QUuid::createUuid();
    // The copy below differs in nothing but the provider, so the comparison fails if equality
    // looks at id and name alone.
    const TavrinLinkedAccount github{id, TavrinLinkedAccount::Provider::github, u"ada"_s, {}, {}};
    TavrinLinkedAccount gitlab = github;
    gitlab.provider = TavrinLinkedAccount::Provider::gitlab;
    EXPECT_NE(github, gitlab);
}

} // namespace
