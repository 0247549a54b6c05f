/*
 * Checks the cached pull request and its cached commits: default values, texts stored for states,
 * the wording of ages, decoding from JSON, and what happens to a request when its project is
 * deleted. Requests are used on their own where only an attribute is read, and in a bench context
 * where relations or saving matter. Tests of storage save in one context, let it close and read
 * through a second one on the same path. States are kept as raw text and interpreted on reading,
 * so several tests write the raw text directly to reach values that the typed setters cannot
 * produce.
 */
#include "bench_fixture.h"

#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/calendar.h"

#include "support/case_name.h"

#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Fixed in UTC; the age cases add their seconds to it, so they do not depend on the system clock.
const QDateTime opened(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

std::shared_ptr<Project> makeCacheProject()
{
    return ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::building, QString(), opened, std::nullopt, QString());
}

// Covers what a request made without arguments must read. The two dates are left out because they
// come from the clock. Mergeable has a stored default word, while checks and body have no value at
// all, which is not the same as an empty text.
void expectDefaults(const PullRequestCache& request)
{
    EXPECT_TRUE(request.nodeID().isEmpty());
    EXPECT_EQ(request.number(), 0);
    EXPECT_TRUE(request.title().isEmpty());
    EXPECT_TRUE(request.headRefOid().isEmpty());
    EXPECT_TRUE(request.baseRefName().isEmpty());
    EXPECT_TRUE(request.headRefName().isEmpty());
    EXPECT_FALSE(request.isDraft());
    EXPECT_EQ(request.mergeableRaw(), u"UNKNOWN"_s);
    EXPECT_EQ(request.mergeable(), MergeableState::unknown);
    EXPECT_EQ(request.changedFileCount(), 0);
    EXPECT_TRUE(request.commits().isEmpty());
    EXPECT_EQ(request.checksRaw(), std::nullopt);
    EXPECT_EQ(request.checks(), std::nullopt);
    EXPECT_EQ(request.body(), std::nullopt);
    EXPECT_EQ(request.project(), nullptr);
}

// The defaults are checked twice, on the new object and on the one read back, so that a default
// cannot differ between the class and the store.
TEST(PullRequestCache, UnwrittenAttributesReadTheirDefaultsBeforeAndAfterASave)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    {
        auto context = openBench(path);
        auto* request = context->insert(ModelObject::make<PullRequestCache>());
        expectDefaults(*request);
        EXPECT_GE(request->createdAt(), before);
        // Equality to the last digit holds only if both dates come from one reading of the clock.
        EXPECT_EQ(request->updatedAt(), request->createdAt());
        ASSERT_TRUE(context->save());
    }
    // The first context was closed at the end of the block above, so this one has to read the
    // request from the store.
    auto context = openBench(path);
    const QList<PullRequestCache*> requests = context->fetch<PullRequestCache>().value();
    ASSERT_EQ(requests.size(), 1);
    expectDefaults(*requests[0]);
}

TEST(PullRequestCache, InitializerSetsEveryAttributeAndJoinsTheProject)
{
    auto context = openBench();
    auto* project = context->insert(makeCacheProject());
    const QList<CachedCommit> commits{{u"c1"_s, u"Add kiln"_s, opened}, {u"c2"_s, u"Fix kiln"_s, std::nullopt}};
    // The request is never inserted by hand. Being given a project that is in a context is enough
    // to join that context and to appear in the project's list, as the last two checks show.
    const auto request = ModelObject::make<PullRequestCache>(
        u"PR_1"_s, 12, u"Kiln"_s, u"c2"_s, u"main"_s, u"feature/kiln"_s, true, MergeableState::conflicting, opened,
        opened.addSecs(60), 3, commits, CIState::failed, u"Body"_s, project);

    EXPECT_EQ(request->nodeID(), u"PR_1"_s);
    EXPECT_EQ(request->number(), 12);
    EXPECT_EQ(request->title(), u"Kiln"_s);
    EXPECT_EQ(request->headRefOid(), u"c2"_s);
    EXPECT_EQ(request->baseRefName(), u"main"_s);
    EXPECT_EQ(request->headRefName(), u"feature/kiln"_s);
    EXPECT_TRUE(request->isDraft());
    EXPECT_EQ(request->mergeableRaw(), u"CONFLICTING"_s);
    EXPECT_EQ(request->createdAt(), opened);
    EXPECT_EQ(request->updatedAt(), opened.addSecs(60));
    EXPECT_EQ(request->changedFileCount(), 3);
    EXPECT_EQ(request->commits(), commits);
    EXPECT_EQ(request->checksRaw(), u"failed"_s);
    EXPECT_EQ(request->body(), u"Body"_s);
    EXPECT_EQ(request->project(), project);
    EXPECT_EQ(project->pullRequests(), QList<PullRequestCache*>{request.get()});
    EXPECT_EQ(request->modelContext(), context.get());
}

struct MergeableCase {
    std::string name;
    QString raw;
    MergeableState state;
};

class MergeableText : public testing::TestWithParam<MergeableCase> {};

// Matching is by exact capitals, and any text that is not a known word reads as unknown instead of
// failing. A new word from the forge therefore shows up as unknown until it is added.
TEST_P(MergeableText, ReadsOnlyTheExactWords)
{
    const auto request = ModelObject::make<PullRequestCache>();
    request->setMergeableRaw(GetParam().raw);
    EXPECT_EQ(request->mergeable(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeableText,
                         testing::Values(MergeableCase{"mergeable", u"MERGEABLE"_s, MergeableState::mergeable},
                                         MergeableCase{"conflicting", u"CONFLICTING"_s, MergeableState::conflicting},
                                         MergeableCase{"unknown", u"UNKNOWN"_s, MergeableState::unknown},
                                         MergeableCase{"lowerCase", u"mergeable"_s, MergeableState::unknown},
                                         MergeableCase{"otherWord", u"BLOCKED"_s, MergeableState::unknown},
                                         MergeableCase{"empty", QString(), MergeableState::unknown}),
                         CaseName());

// Unlike the mergeable state, checks have no fallback state: a text that is not known reads as no
// value. "Passed" with a capital is as unknown as "success".
TEST(PullRequestCache, ChecksAreStoredAsTheirRawTextAndOnlyExactTextsReadBack)
{
    const auto request = ModelObject::make<PullRequestCache>();
    // The list is indexed by the numeric value of the state, so its order must follow the
    // enumerators: failed is 3 and finds "failed". A state added to CIState needs its text added
    // here at the same place.
    const QStringList raws{u"waiting"_s, u"running"_s, u"passed"_s, u"failed"_s, u"skipped"_s};
    for (CIState state : allCases<CIState>()) {
        request->setChecks(state);
        EXPECT_EQ(request->checksRaw(), raws[qsizetype(state)]);
        EXPECT_EQ(request->checks(), state);
    }
    request->setChecks(std::nullopt);
    EXPECT_EQ(request->checksRaw(), std::nullopt);
    for (const QString& unknown : {u"Passed"_s, u"success"_s, QString()}) {
        request->setChecksRaw(unknown);
        EXPECT_EQ(request->checks(), std::nullopt) << qPrintable(unknown);
    }
}

struct GitLabCase {
    std::string name;
    bool hasProject;
    // Looked at only when hasProject is true, since a remote is attached to a project here.
    std::optional<QString> providerRaw; // none: the project has no remote
    bool isGitLab;
};

class RequestForge : public testing::TestWithParam<GitLabCase> {};

// The answer goes from the request to its project, then to the project's remote, then to the
// remote's raw provider text. A missing link on the way gives false, not an error.
TEST_P(RequestForge, IsGitLabOnlyThroughAProjectsRemoteNamedExactlyGitLab)
{
    const GitLabCase& c = GetParam();
    auto context = openBench();
    auto* request = context->insert(ModelObject::make<PullRequestCache>());
    if (c.hasProject) {
        auto* project = context->insert(makeCacheProject());
        request->setProject(project);
        if (c.providerRaw) {
            auto* remote =
                context->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"kiln"_s, QString(), Provider::github));
            // Replaces the provider given at construction, as only the raw text can hold a
            // spelling such as "GitLab" that is no known word. That case must give false although
            // the difference is just in capitals.
            remote->setProviderRaw(*c.providerRaw);
            remote->setProject(project);
        }
    }
    EXPECT_EQ(request->isGitLab(), c.isGitLab);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestForge,
                         testing::Values(GitLabCase{"noProject", false, std::nullopt, false},
                                         GitLabCase{"projectWithoutRemote", true, std::nullopt, false},
                                         GitLabCase{"gitlab", true, u"gitlab"_s, true},
                                         GitLabCase{"gitlabInCapitals", true, u"GitLab"_s, false},
                                         GitLabCase{"github", true, u"github"_s, false}),
                         CaseName());

struct AgeCase {
    std::string name;
    qint64 secondsOpen;
    QString text;
};

class RequestAge : public testing::TestWithParam<AgeCase> {};

// The unit is chosen from the seconds before rounding, then the count is rounded, halves upwards,
// with 1 as the smallest. 59 minutes and 30 seconds are still under an hour, so they read "60
// minutes" and not "1 hour"; 23 and a half hours read "24 hours" for the same reason.
TEST_P(RequestAge, RoundsToTheNearestMinuteHourOrDay)
{
    const auto request = ModelObject::make<PullRequestCache>();
    request->setCreatedAt(opened);
    EXPECT_EQ(request->ageText(opened.addSecs(GetParam().secondsOpen)), GetParam().text);
}

// 89 seconds are 1.48 minutes and round to 1, while 90 are exactly 1.5 and round to 2. A request
// opened 600 seconds in the future takes the lower limit and reads "1 minute". The plural follows
// the rounded count.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestAge,
    testing::Values(AgeCase{"thirtySeconds", 30, u"1 minute"_s}, AgeCase{"openedInTheFuture", -600, u"1 minute"_s},
                    AgeCase{"eightyNineSeconds", 89, u"1 minute"_s}, AgeCase{"ninetySeconds", 90, u"2 minutes"_s},
                    AgeCase{"halfAMinuteShortOfAnHour", 59 * 60 + 30, u"60 minutes"_s},
                    AgeCase{"exactlyAnHour", 3600, u"1 hour"_s}, AgeCase{"ninetyMinutes", 90 * 60, u"2 hours"_s},
                    AgeCase{"twentyThreeAndAHalfHours", 23 * 3600 + 1800, u"24 hours"_s},
                    AgeCase{"aDay", 24 * 3600, u"1 day"_s}, AgeCase{"thirtySixHours", 36 * 3600, u"2 days"_s},
                    AgeCase{"tenDays", 10 * 24 * 3600, u"10 days"_s}),
    CaseName());

struct AgoCase {
    std::string name;
    qint64 secondsAgo;
    QString text;
};

class CommitAgo : public testing::TestWithParam<AgoCase> {};

// Late on 6 March in UTC is already 7 March in Berlin, so the month-and-day
// text shows that the calendar passed in is the one used.
const QDateTime committed(QDate(2026, 3, 6), QTime(23, 30), Qt::UTC);

// Counts are cut off here and not rounded as in the age of a request: 119 seconds are "1m ago" and
// 3599 are "59m ago".
TEST_P(CommitAgo, CountsWholeUnitsThenShowsTheDay)
{
    const CachedCommit commit{u"c1"_s, u"Fix"_s, committed};
    const Calendar berlin(u"Europe/Berlin"_s, u"en_US"_s);
    EXPECT_EQ(commit.agoText(committed.addSecs(GetParam().secondsAgo), berlin), GetParam().text);
}

// "Just now" lasts until 89 seconds, longer than a whole minute, and also covers moments in the
// future. Days are counted up to 13; from exactly 14 days on, the text is the day of the commit
// itself, 7 March in Berlin, not the day on which it is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommitAgo,
    testing::Values(AgoCase{"inTheFuture", -30, u"just now"_s}, AgoCase{"eightyNineSeconds", 89, u"just now"_s},
                    AgoCase{"ninetySeconds", 90, u"1m ago"_s}, AgoCase{"hundredNineteenSeconds", 119, u"1m ago"_s},
                    AgoCase{"aSecondShortOfAnHour", 3599, u"59m ago"_s}, AgoCase{"anHour", 3600, u"1h ago"_s},
                    AgoCase{"aSecondShortOfADay", 86399, u"23h ago"_s},
                    AgoCase{"thirteenDaysTwentyThreeHours", 13 * 86400 + 23 * 3600, u"13d ago"_s},
                    AgoCase{"exactlyFourteenDays", 14 * 86400, u"Mar 7"_s}),
    CaseName());

// No date gives no text at all, so a caller can tell it from a recent commit, which has "just
// now".
TEST(CachedCommit, WithoutACommitDateHasNoAgoText)
{
    const CachedCommit commit{u"c1"_s, u"Fix"_s, std::nullopt};
    EXPECT_EQ(commit.agoText(committed, Calendar(u"Europe/Berlin"_s, u"en_US"_s)), std::nullopt);
}

TEST(CachedCommit, EncodesTheDateOnlyWhenPresentAndReadsItBack)
{
    const CachedCommit undated{u"c1"_s, u"Fix"_s, std::nullopt};
    // QJsonObject returns its keys sorted, hence messageHeadline before oid. An undated commit
    // leaves the date key out instead of writing null, though reading accepts both.
    EXPECT_EQ(undated.toJson().keys(), QStringList({u"messageHeadline"_s, u"oid"_s}));
    EXPECT_EQ(CachedCommit::fromJson(undated.toJson()), undated);

    const CachedCommit dated{u"c2"_s, u"Add"_s, committed};
    EXPECT_EQ(CachedCommit::fromJson(dated.toJson()), dated);
}

struct DecodeCase {
    std::string name;
    const char* json;
    std::optional<QString> failingKey; // none: it decodes
};

class CommitDecoding : public testing::TestWithParam<DecodeCase> {};

// Decoding gives either a commit or an error that names the key at fault. The cases that decode
// carry no date or a null one, so the date is expected to be absent in all of them.
TEST_P(CommitDecoding, RequiresTheTextsAndADateOrNothing)
{
    const QJsonObject object = QJsonDocument::fromJson(GetParam().json).object();
    const auto commit = CachedCommit::fromJson(object);
    if (GetParam().failingKey) {
        // Stops the test here if a commit came back, before the error of a result that has none is
        // read.
        ASSERT_FALSE(commit.has_value());
        EXPECT_EQ(commit.error().key, *GetParam().failingKey);
    } else {
        ASSERT_TRUE(commit.has_value());
        EXPECT_EQ(commit->oid, u"c1"_s);
        EXPECT_EQ(commit->committedAt, std::nullopt);
    }
}

// A missing text and one of the wrong type are refused alike; the number 3 is not turned into "3".
// Unknown keys are ignored. A date may be absent or null, but a text that is no date is an error,
// so a damaged date is not taken for a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommitDecoding,
    testing::Values(DecodeCase{"plain", R"({"oid":"c1","messageHeadline":"Fix"})", std::nullopt},
                    DecodeCase{"nullDate", R"({"oid":"c1","messageHeadline":"Fix","committedAt":null})", std::nullopt},
                    DecodeCase{"unknownKey", R"({"oid":"c1","messageHeadline":"Fix","author":"x"})", std::nullopt},
                    DecodeCase{"noOid", R"({"messageHeadline":"Fix"})", u"oid"_s},
                    DecodeCase{"numericHeadline", R"({"oid":"c1","messageHeadline":3})", u"messageHeadline"_s},
                    DecodeCase{"textDate", R"({"oid":"c1","messageHeadline":"Fix","committedAt":"today"})",
                               u"committedAt"_s}),
    CaseName());

TEST(PullRequestCache, CommitsSurviveASaveAndReloadAndUnreadableOnesAreLeftOut)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    // One commit with a date and one without, so that both forms pass through the store.
    const QList<CachedCommit> commits{{u"c1"_s, u"Add"_s, committed}, {u"c2"_s, u"Fix"_s, std::nullopt}};
    {
        auto context = openBench(path);
        auto* request = context->insert(ModelObject::make<PullRequestCache>());
        request->setCommits(commits);
        ASSERT_TRUE(context->save());
    }
    auto context = openBench(path);
    EXPECT_EQ(context->fetch<PullRequestCache>().value().value(0)->commits(), commits);

    // The middle entry has a number as its oid and no headline. Only that entry is dropped: the
    // ones before and after it are still read, in order, so one bad commit does not cost the whole
    // list.
    const QByteArray stored = R"([{"oid":"c1","messageHeadline":"Add"},{"oid":7},{"oid":"c3","messageHeadline":"x"}])";
    const QList<CachedCommit> read = StoreValue<QList<CachedCommit>>::read(stored);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].oid, u"c1"_s);
    EXPECT_EQ(read[1].oid, u"c3"_s);
}

// Deletion runs one way, from the project to its requests. Both requests are saved first, so the
// removals act on stored rows and the counts show what the store is left with.
TEST(PullRequestCache, GoesWithItsProjectButDeletingItLeavesTheProject)
{
    auto context = openBench();
    auto* project = context->insert(makeCacheProject());
    auto* kept = context->insert(ModelObject::make<PullRequestCache>());
    auto* dropped = context->insert(ModelObject::make<PullRequestCache>());
    kept->setProject(project);
    dropped->setProject(project);
    ASSERT_TRUE(context->save());

    context->remove(dropped);
    ASSERT_TRUE(context->save());
    EXPECT_FALSE(project->isDeleted());
    EXPECT_EQ(project->pullRequests(), QList<PullRequestCache*>{kept});
    EXPECT_EQ(context->count<PullRequestCache>().value(), 1);

    // One request is still attached at this point. It is never removed by hand, so the count of 0
    // after the save shows that it went with the project.
    context->remove(project);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(context->count<PullRequestCache>().value(), 0);
}

} // namespace
