/*
 * Stores projects, cached requests and readings, asks the changes route for them and checks the
 * JSON list that comes back. The fixture's helpers insert objects without saving, so a test builds
 * its whole scene and then saves once. One group of tests feeds raw stored words and readings
 * through a table to see what each becomes in a record; another narrows the list by the project in
 * the query. The rest cover the exact bytes of a reply, the order across projects, and deletions
 * that have not been saved.
 */
#include "api_fixture.h"

#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "platform/uuid_text.h"

using namespace Qt::StringLiterals;

namespace {

// Projects whose repositories carry cached pull or merge requests and the
// gate's readings of them, in a real store.
class ChangeRoutesTest : public ApiFixture {
protected:
    // The repository is named after the project in lower case. Nothing is saved here, so the
    // caller has to do it.
    Project* backed(const QString& name, Provider provider = Provider::github)
    {
        Project* project = addProject(name);
        RemoteSource* remote =
            context->insert(ModelObject::make<RemoteSource>(u"acme"_s, name.toLower(), QString(), provider));
        project->setRemote(remote);
        return project;
    }

    // The node id joins project and number, as in PR_Kiln7, so requests with the same number in
    // two projects stay distinct. A reading finds its request by this id.
    PullRequestCache* addChange(Project& project, int number, const QDateTime& openedAt, int files = 2)
    {
        auto* request = context->insert(ModelObject::make<PullRequestCache>());
        request->setNodeID(u"PR_"_s + project.name() + QString::number(number));
        request->setNumber(number);
        request->setTitle(u"Change "_s + QString::number(number));
        // The head a reading must name to be current: the tests use head-2 for a reading of this
        // state and head-1 for an outdated one.
        request->setHeadRefOid(u"head-2"_s);
        request->setHeadRefName(u"work"_s);
        request->setBaseRefName(u"main"_s);
        request->setChangedFileCount(files);
        request->setCreatedAt(openedAt);
        request->setProject(&project);
        return request;
    }

    // The number of files read and the completed mark are set apart from each other, because the
    // route weighs them differently.
    ReviewRecord* addReading(Project& project, const PullRequestCache& request, const QString& head, int readFiles,
                             bool completed)
    {
        auto* record = context->insert(ModelObject::make<ReviewRecord>(request.nodeID(), head));
        QStringList read;
        // The blob part alone changes, giving blob0src/file.c, blob1src/file.c and so on, so each
        // entry counts as another file.
        for (int i = 0; i < readFiles; ++i)
            read.append(u"blob"_s + QString::number(i) + u"src/file.c"_s);
        record->setReadFileIDs(read);
        if (completed)
            record->setCompletedAt(now);
        record->setProject(&project);
        return record;
    }

    // A failed ASSERT leaves this helper but not the test that called it, which runs on and is
    // reported as failed.
    void save() { ASSERT_TRUE(context->save().has_value()); }

    HTTPResponse changes(const QString& query = QString()) { return send(u"GET"_s, u"/v1/changes"_s + query); }

    // Shortens each record to project and ref, such as "Kiln #2", which is enough to check both
    // choice and order.
    static QStringList refs(const HTTPResponse& response)
    {
        QStringList out;
        for (const QJsonValue& change : json(response).toArray())
            out.append(change[u"project"_s].toString() + u' ' + change[u"ref"_s].toString());
        return out;
    }

    // In UTC, so the expected times don't depend on the time zone of the machine.
    QDateTime day(int n) const { return QDateTime(QDate(2025, 6, n), QTime(8, 0), Qt::UTC); }
};

// Pins the reply byte for byte: keys in alphabetical order, slashes escaped, the id in upper case
// and the time in UTC with a Z. A change to the JSON writer that keeps the meaning still fails
// here.
TEST_F(ChangeRoutesTest, ReplyBytesOfOneChange)
{
    Project* kiln = backed(u"Kiln"_s);
    // A fixed id, as the expected bytes contain it.
    kiln->setId(QUuid(u"{6f9619ff-8b86-d011-b42d-00c04fc964ff}"_s));
    PullRequestCache* change = addChange(*kiln, 7, day(1), 3);
    change->setTitle(u"Glaze/fix"_s);
    change->setHeadRefName(u"fix/glaze"_s);
    change->setIsDraft(true);
    change->setChecks(CIState::failed);
    change->setMergeable(MergeableState::conflicting);
    save();

    const HTTPResponse reply = changes();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(
        reply.body,
        QByteArray(R"([{"base":"main","branch":"fix\/glaze","checks":"failed","filesChanged":3,"isDraft":true,)"
                   R"("mergeable":"conflicting","needsReading":true,"number":7,"openedAt":"2025-06-01T08:00:00Z",)"
                   R"("project":"Kiln","projectId":"6F9619FF-8B86-D011-B42D-00C04FC964FF","ref":"#7",)"
                   R"("title":"Glaze\/fix"}])"));
}

// Two ways to have no changes, no projects at all and a project with a repository but no requests,
// both answer with a list and not with an error.
TEST_F(ChangeRoutesTest, BenchWithoutChangesAnswersAnEmptyList)
{
    EXPECT_EQ(changes().body, QByteArray("[]"));
    backed(u"Quiet"_s);
    save();
    const HTTPResponse reply = changes();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArray("[]"));
}

// A gate reading, when the change has one.
struct Reading {
    QString head;
    int readFiles = 0;
    bool completed = false;
};

// The defaults describe a GitHub change with two files, no checks and no reading, so a case names
// just what it changes and what that does to the record. The designated initializers have to
// follow the order of the fields here.
struct FieldCase {
    const char* name;
    Provider provider = Provider::github;
    std::optional<QString> checksRaw;
    QString mergeableRaw = u"UNKNOWN"_s;
    // May be -1, for a count that isn't known.
    int files = 2;
    std::optional<Reading> reading;
    // What the record says.
    QString ref = u"#4"_s;
    // No value means that the key must be missing from the record.
    std::optional<QString> checks;
    QString mergeable = u"unknown"_s;
    bool needsReading = true;
};

class ChangeFieldsTest : public ChangeRoutesTest, public testing::WithParamInterface<FieldCase> {};

TEST_P(ChangeFieldsTest, RecordReadsTheStoredChange)
{
    const FieldCase& c = GetParam();
    Project* project = backed(u"Loom"_s, c.provider);
    PullRequestCache* change = addChange(*project, 4, day(2), c.files);
    // The raw setters can store words that the enums have no value for, such as "pending" or a
    // capitalised "Passed".
    change->setChecksRaw(c.checksRaw);
    change->setMergeableRaw(c.mergeableRaw);
    // Without a reading nothing is inserted, and the change is expected to need one.
    if (c.reading)
        addReading(*project, *change, c.reading->head, c.reading->readFiles, c.reading->completed);
    save();

    const QJsonArray list = json(changes()).toArray();
    // Must stop the test, since first() on an empty list is not allowed.
    ASSERT_EQ(list.size(), 1);
    const QJsonObject record = list.first().toObject();
    EXPECT_EQ(record[u"ref"_s].toString(), c.ref);
    // Checked on its own because a missing key and an empty word both read as an empty string on
    // the next line.
    EXPECT_EQ(record.contains(u"checks"_s), c.checks.has_value());
    EXPECT_EQ(record[u"checks"_s].toString(), c.checks.value_or(QString()));
    EXPECT_EQ(record[u"mergeable"_s].toString(), c.mergeable);
    EXPECT_EQ(record[u"needsReading"_s].toBool(), c.needsReading);
    EXPECT_EQ(record[u"filesChanged"_s].toInt(), c.files);
}

// With a known number of files the count decides: 5 of 5 at head-2 needs no reading even though
// not marked completed, while 4 of 5 does despite the mark. With 0 or -1 files there is nothing to
// count, so the mark decides. A reading of head-1 doesn't help, however complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeFieldsTest,
    testing::Values(
        FieldCase{.name = "GitHubNumber"},
        FieldCase{.name = "GitLabNumber", .provider = Provider::gitlab, .ref = u"!4"_s},
        FieldCase{.name = "WaitingChecksAreQueued", .checksRaw = u"waiting"_s, .checks = u"queued"_s},
        FieldCase{.name = "RunningChecks", .checksRaw = u"running"_s, .checks = u"running"_s},
        FieldCase{.name = "PassedChecks", .checksRaw = u"passed"_s, .checks = u"passed"_s},
        FieldCase{.name = "FailedChecks", .checksRaw = u"failed"_s, .checks = u"failed"_s},
        FieldCase{.name = "SkippedChecks", .checksRaw = u"skipped"_s, .checks = u"skipped"_s},
        FieldCase{.name = "UnknownChecksWordIsLeftOut", .checksRaw = u"pending"_s},
        FieldCase{.name = "ChecksWordsAreExact", .checksRaw = u"Passed"_s},
        FieldCase{.name = "Mergeable", .mergeableRaw = u"MERGEABLE"_s, .mergeable = u"mergeable"_s},
        FieldCase{.name = "Conflicting", .mergeableRaw = u"CONFLICTING"_s, .mergeable = u"conflicting"_s},
        FieldCase{.name = "LowerCaseMergeableIsUnknown", .mergeableRaw = u"mergeable"_s},
        FieldCase{.name = "EmptyMergeableIsUnknown", .mergeableRaw = u""_s},
        FieldCase{
            .name = "EveryFileReadAtTheHead", .files = 5, .reading = Reading{u"head-2"_s, 5}, .needsReading = false},
        FieldCase{.name = "OneFileStillToRead", .files = 5, .reading = Reading{u"head-2"_s, 4, true}},
        FieldCase{.name = "ReadingOfAnOlderHead", .files = 5, .reading = Reading{u"head-1"_s, 5, true}},
        FieldCase{
            .name = "NoFilesAndCompleted", .files = 0, .reading = Reading{u"head-2"_s, 0, true}, .needsReading = false},
        FieldCase{.name = "NoFilesNotCompleted", .files = 0, .reading = Reading{u"head-2"_s, 0, false}},
        FieldCase{.name = "UnknownFileCountAndCompleted",
                  .files = -1,
                  .reading = Reading{u"head-2"_s, 0, true},
                  .needsReading = false}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(ChangeRoutesTest, DeletedReadingsAndRequestsDoNotCount)
{
    Project* loom = backed(u"Loom"_s);
    PullRequestCache* read = addChange(*loom, 1, day(1));
    PullRequestCache* closed = addChange(*loom, 2, day(2));
    ReviewRecord* reading = addReading(*loom, *read, u"head-2"_s, 2, true);
    save();
    // The starting point: both of change 1's files are read at its head, and as the older of the
    // two it comes first.
    ASSERT_FALSE(json(changes()).toArray().first()[u"needsReading"_s].toBool());

    // Unsaved deletions already count, as everywhere on the bench.
    context->remove(reading);
    // Takes change 2 off the list, while removing the reading makes change 1 need one again.
    context->remove(closed);
    const QJsonArray list = json(changes()).toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list.first()[u"needsReading"_s].toBool());
}

// Opening days run across the projects: Kiln #2 on day 1, Loom !8 on day 2, Kiln #5 and Loom !6 on
// day 3, Kiln #3 on day 4 and Loom !9 on day 5. A list grouped by project would fail.
TEST_F(ChangeRoutesTest, ChangesOfAllProjectsInterleaveOldestFirst)
{
    Project* kiln = backed(u"Kiln"_s);
    Project* loom = backed(u"Loom"_s, Provider::gitlab);
    Project* bare = addProject(u"Bare"_s);
    Project* dropped = backed(u"Dropped"_s);
    // Stored newest first, so the order comes from the sort, not from the store.
    addChange(*loom, 9, day(5));
    addChange(*kiln, 3, day(4));
    addChange(*loom, 8, day(2));
    addChange(*kiln, 2, day(1));
    // Opened at the same instant: projects in store order, then the project's own order.
    addChange(*kiln, 5, day(3));
    // Added after Kiln's request of the same day, and expected after it too.
    addChange(*loom, 6, day(3));
    // Cached requests of a project without a live repository are not listed.
    addChange(*bare, 1, day(1));
    addChange(*dropped, 1, day(1));
    save();
    // Done after the save and not saved itself. Bare never had a repository and Dropped has just
    // lost its own; the requests of both must stay out.
    context->remove(dropped->remote());

    EXPECT_EQ(refs(changes()),
              QStringList({u"Kiln #2"_s, u"Loom !8"_s, u"Kiln #5"_s, u"Loom !6"_s, u"Kiln #3"_s, u"Loom !9"_s}));
}

struct QueryCase {
    const char* name;
    QString query;
    int status;
    QStringList refs;   // on success
    // Has a default so that the cases that succeed can leave it out.
    QString error = {}; // on refusal
};

class ChangeQueryTest : public ChangeRoutesTest, public testing::WithParamInterface<QueryCase> {
protected:
    // Twin and twin differ only in case. As names match whatever their case, asking for TWIN finds
    // both and has to be refused as ambiguous.
    ChangeQueryTest()
    {
        Project* kiln = backed(u"Kiln Two"_s);
        kiln->setId(QUuid(u"{6f9619ff-8b86-d011-b42d-00c04fc964ff}"_s));
        addChange(*kiln, 1, day(2));
        addChange(*backed(u"Loom"_s), 2, day(1));
        // Requests cached for a project without a repository are never its changes.
        addChange(*addProject(u"Bare"_s), 3, day(1));
        addProject(u"Twin"_s);
        addProject(u"twin"_s);
        save();
    }
};

TEST_P(ChangeQueryTest, ProjectNarrowsTheList)
{
    const QueryCase& c = GetParam();
    const HTTPResponse reply = changes(c.query);
    EXPECT_EQ(reply.status, c.status);
    // A success is judged by its refs and a refusal by its full error text, so the field a case
    // doesn't use is never looked at.
    if (c.status == 200)
        EXPECT_EQ(refs(reply), c.refs);
    else
        EXPECT_EQ(error(reply), c.error);
}

// ByName covers decoding too: kiln%20two has to become "kiln two" and then match "Kiln Two". The
// unknown key limit=1 does not shorten the list, and an empty project is refused, not taken as no
// filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeQueryTest,
    testing::Values(
        QueryCase{"Everything", u""_s, 200, {u"Loom #2"_s, u"Kiln Two #1"_s}},
        QueryCase{"ByName", u"?project=kiln%20two"_s, 200, {u"Kiln Two #1"_s}},
        QueryCase{"ById", u"?project=6f9619ff-8b86-d011-b42d-00c04fc964ff"_s, 200, {u"Kiln Two #1"_s}},
        QueryCase{"OtherKeysAreIgnored", u"?repo=kiln&limit=1"_s, 200, {u"Loom #2"_s, u"Kiln Two #1"_s}},
        QueryCase{"WithoutRepository", u"?project=Bare"_s, 404, {}, u"Bare has no repository, so it has no changes."_s},
        QueryCase{
            "UnknownProject", u"?project=Nope"_s, 404, {}, u"No project matched 'Nope'. list_projects has them."_s},
        QueryCase{"AmbiguousName",
                  u"?project=TWIN"_s,
                  409,
                  {},
                  u"More than one project is called 'TWIN'. Use its id from list_projects."_s},
        QueryCase{"EmptyProject", u"?project="_s, 400, {}, u"A project is needed: its id or its name."_s}),
    [](const testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

} // namespace
