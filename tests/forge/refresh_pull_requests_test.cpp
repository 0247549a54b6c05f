/*
 * Checks how a newly read list of pull requests is worked into a project's cached rows: rows are
 * matched by node id and updated in place, new requests get a row, and unnamed rows are deleted
 * only if the list is complete. The tests refresh once to set a starting state and again with the
 * case at hand. The row tests look at the project's relation as well as at the store, because a
 * deleted row has to leave both.
 */
#include "forge/pull_request_refresh.h"
#include "model/pull_request_cache.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Node ids of the stored requests after a save, sorted.
QStringList syncStoredNodeIDs(ModelContext& context)
{
    // Saving first puts pending inserts and deletions into the store before the rows are fetched.
    EXPECT_TRUE(context.save());
    const QList<PullRequestCache*> rows = context.fetch<PullRequestCache>().value();
    QStringList ids;
    for (const PullRequestCache* row : rows)
        ids.append(row->nodeID());
    ids.sort();
    return ids;
}

// Reads the relation as it stands in memory, without a save. It is therefore called before
// syncStoredNodeIDs, which saves.
QStringList syncRelationNodeIDs(const Project& project)
{
    QStringList ids;
    for (const PullRequestCache* row : project.pullRequests())
        ids.append(row->nodeID());
    ids.sort();
    return ids;
}

// Describes the second refresh; the first is the same for every case and stores PR_1 and PR_2. The
// kept ids must be in sorted order, since they are compared with sorted lists.
struct RefreshCase {
    const char* name;
    QList<PullRequest> read;
    ListExtent listing;
    QStringList kept;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefreshCase. Without it a failure would print the parameter's raw bytes.
void PrintTo(const RefreshCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefreshRows : public testing::TestWithParam<RefreshCase> {};

} // namespace

// Rows of requests the read does not name go only when the read holds every
// open request: from a partial list they may be requests that did not fit.
TEST_P(RefreshRows, DeletesUnnamedRowsOnlyForACompleteList)
{
    auto context = syncBench();
    Project* project = syncProject(*context);
    refreshPullRequests({syncPullRequest(u"PR_1"_s, 1, u"a"_s), syncPullRequest(u"PR_2"_s, 2, u"b"_s)},
                        ListExtent::complete, *project, *context);
    ASSERT_EQ(syncStoredNodeIDs(*context), (QStringList{u"PR_1"_s, u"PR_2"_s}));

    refreshPullRequests(GetParam().read, GetParam().listing, *project, *context);
    EXPECT_EQ(syncRelationNodeIDs(*project), GetParam().kept);
    EXPECT_EQ(syncStoredNodeIDs(*context), GetParam().kept);
}

// PR_2 is missing from the first two reads: the complete list drops it, the partial one keeps it,
// and both add PR_3. An empty list that is complete really means no open requests and clears
// everything. The case names become part of the test names, so they must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Refresh, RefreshRows,
    testing::Values(RefreshCase{"CompleteListDropsTheRest",
                                {syncPullRequest(u"PR_1"_s, 1, u"a"_s), syncPullRequest(u"PR_3"_s, 3, u"c"_s)},
                                ListExtent::complete,
                                {u"PR_1"_s, u"PR_3"_s}},
                    RefreshCase{"PartialListKeepsTheRest",
                                {syncPullRequest(u"PR_1"_s, 1, u"a"_s), syncPullRequest(u"PR_3"_s, 3, u"c"_s)},
                                ListExtent::partial,
                                {u"PR_1"_s, u"PR_2"_s, u"PR_3"_s}},
                    RefreshCase{"EmptyCompleteListDropsAll", {}, ListExtent::complete, {}},
                    RefreshCase{"EmptyPartialListChangesNothing", {}, ListExtent::partial, {u"PR_1"_s, u"PR_2"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refresh, UpdatesMatchedRowsInPlaceAndKeepsTheirIdentity)
{
    auto context = syncBench();
    Project* project = syncProject(*context);
    refreshPullRequests({syncPullRequest(u"PR_1"_s, 1, u"a"_s)}, ListExtent::complete, *project, *context);
    // value(0) gives null for an empty list, so the next line can fail cleanly instead of reading
    // past the end.
    PullRequestCache* row = project->pullRequests().value(0);
    ASSERT_NE(row, nullptr);
    // Copied before the second refresh, which works on this same row.
    const QDateTime created = row->createdAt();

    PullRequest read = syncPullRequest(u"PR_1"_s, 1, u"b"_s);
    read.title = u"Renamed"_s;
    // A differing creation time shows that the row keeps the one it was created with.
    read.createdAt = created.addDays(-5);
    read.mergeable = MergeableState::conflicting;
    read.body = u"Text"_s;
    // Only the last node's rollup counts, even when an earlier one has one.
    read.latestCommit = PullRequest::LatestCommit{{u"FAILURE"_s, u"SUCCESS"_s}};
    refreshPullRequests({read}, ListExtent::complete, *project, *context);

    // Compares pointers: the row must be the same object, not a new one with equal contents, so
    // that whoever holds it still sees the current data.
    ASSERT_EQ(project->pullRequests(), QList<PullRequestCache*>{row});
    EXPECT_EQ(row->nodeID(), u"PR_1"_s);
    EXPECT_EQ(row->createdAt(), created);
    EXPECT_EQ(row->title(), u"Renamed"_s);
    EXPECT_EQ(row->headRefOid(), u"b"_s);
    EXPECT_EQ(row->mergeableRaw(), u"CONFLICTING"_s);
    EXPECT_EQ(row->body(), u"Text"_s);
    EXPECT_EQ(row->checksRaw(), u"passed"_s);
    EXPECT_EQ(row->commits().value(0).oid, u"b"_s);

    // The last node has no rollup now. The earlier SUCCESS does not stand in for it, and the
    // "passed" from before is cleared, not kept.
    read.latestCommit = PullRequest::LatestCommit{{u"SUCCESS"_s, std::nullopt}};
    refreshPullRequests({read}, ListExtent::complete, *project, *context);
    EXPECT_EQ(row->checksRaw(), std::nullopt);
}

// A count of 0 for a head that did not move is a count not made yet; the
// known count stays. For a moved head, or a new row, 0 is written.
TEST(Refresh, FileCountOfZeroStaysOnlyForAnUnmovedHead)
{
    struct Case {
        const char* name;
        QString head;
        qint64 files;
        int expected;
    };
    // The first refresh stores 3 files at head "a". A 0 at "a" leaves the 3, a 0 at "b" replaces
    // it because the 3 belonged to the old head, and a count of 7 is written even though the head
    // is the same.
    const Case cases[] = {
        {"SameHeadZero", u"a"_s, 0, 3},
        {"MovedHeadZero", u"b"_s, 0, 0},
        {"SameHeadCounted", u"a"_s, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = syncBench();
        Project* project = syncProject(*context);
        refreshPullRequests({syncPullRequest(u"PR_1"_s, 1, u"a"_s, 3)}, ListExtent::complete, *project, *context);
        // PR_2 is new in this second read, so its 0 has no earlier count to give way to.
        refreshPullRequests({syncPullRequest(u"PR_1"_s, 1, c.head, c.files), syncPullRequest(u"PR_2"_s, 2, u"n"_s, 0)},
                            ListExtent::complete, *project, *context);
        ASSERT_EQ(project->pullRequests().size(), 2);
        EXPECT_EQ(project->pullRequests()[0]->changedFileCount(), c.expected);
        EXPECT_EQ(project->pullRequests()[1]->changedFileCount(), 0);
    }
}
