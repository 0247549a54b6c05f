// The time log through the agent API: listing a span of work days, correcting
// an entry and deleting one, with the time zone pinned to Berlin.

#include "route_test.h"

#include "agentapi/entry_lookup.h"

#include "support/case_name.h"

#include <QJsonArray>

namespace {

using namespace Qt::StringLiterals;

class TimeEntryRoutes : public RouteTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);
    ProjectTask* glaze = addTask(*kiln, u"Glaze"_s);

    // A status other than 200 is reported with the body but does not stop the test. A body that is
    // no JSON array then reads as an empty list.
    QJsonArray list(const QString& query = QString())
    {
        const HTTPResponse response = send(u"GET"_s, u"/v1/time"_s + query);
        EXPECT_EQ(response.status, 200) << response.body.constData();
        return QJsonDocument::fromJson(response.body).array();
    }
    // Tests tell entries apart by their notes. The order of the reply is kept, so one comparison
    // checks both which entries are listed and how they are sorted.
    static QStringList notes(const QJsonArray& entries)
    {
        QStringList notes;
        for (const QJsonValue& entry : entries)
            notes << entry.toObject().value(u"note"_s).toString();
        return notes;
    }
    // Without a project the entry goes to Kiln. It always lasts 3600 elapsed seconds, whatever the
    // clocks do meanwhile.
    TimeEntry* hour(int year, int month, int day, int hour, const QString& note, Project* project = nullptr)
    {
        const QDateTime start = berlin(year, month, day, hour, 0);
        return addEntry(project ? project : kiln, {{start, start.addSecs(3600)}}, note);
    }
};

TEST_F(TimeEntryRoutes, AnEntryRecordHasEveryKeyItHas)
{
    // From 9:00:00 to 9:01:29 is 89 seconds, which the record gives as 1 minute.
    TimeEntry* entry = addEntry(kiln, {{berlin(2026, 3, 5, 9, 0), berlin(2026, 3, 5, 9, 1).addSecs(29)}}, u"a/b"_s);
    entry->setTaskID(glaze->id());
    keeper->save();
    const HTTPResponse response = send(u"GET"_s, u"/v1/time"_s);
    // The body is compared as bytes because a parsed comparison would miss the order of the keys,
    // the escaped slash in the note and the exact form of the time. The start at 09:00 in Berlin
    // is written as 08:00 UTC.
    EXPECT_EQ(response.body, (u"[{\"id\":\""_s + uuidText(entry->id()) +
                              u"\",\"minutes\":1,\"note\":\"a\\/b\",\"project\":\"Kiln\","_s + u"\"projectId\":\""_s +
                              uuidText(kiln->id()) + u"\",\"running\":false,"_s +
                              u"\"startedAt\":\"2026-03-05T08:00:00Z\",\"task\":\"Glaze\",\"taskId\":\""_s +
                              uuidText(glaze->id()) + u"\"}]"_s)
                                 .toUtf8());
}

// The entry outlives its project and the task in it. It still knows the project's name but has no
// id to give, while of the task only the id is left. The keys without a value are absent rather
// than null or empty.
TEST_F(TimeEntryRoutes, AGoneTaskKeepsItsIdAndAGoneProjectItsName)
{
    TimeEntry* entry = hour(2026, 3, 5, 9, u"kiln"_s);
    entry->setTaskID(glaze->id());
    keeper->save();
    context->remove(kiln);
    save();
    const QJsonObject record = list().at(0).toObject();
    EXPECT_EQ(record.value(u"project"_s).toString(), u"Kiln"_s);
    EXPECT_FALSE(record.contains(u"projectId"_s));
    EXPECT_FALSE(record.contains(u"task"_s));
    EXPECT_EQ(record.value(u"taskId"_s).toString(), uuidText(glaze->id()));
}

TEST_F(TimeEntryRoutes, WithoutAQueryTheWorkDayOfNowIsListedNewestFirst)
{
    // At 02:00 on 5 March the work day that began on 4 March at 05:00 is still running. An entry
    // at exactly 05:00 on the 4th is inside it, and one at 04:00 belongs to the work day before.
    now = berlin(2026, 3, 5, 2, 0);
    hour(2026, 3, 4, 5, u"at five yesterday"_s);
    hour(2026, 3, 4, 22, u"late yesterday"_s);
    hour(2026, 3, 4, 4, u"before the day began"_s);
    EXPECT_EQ(notes(list()), (QStringList{u"late yesterday"_s, u"at five yesterday"_s}));
}

// Spans of work days (05:00 to 05:00) that "from" and "to" ask for.
struct SpanCase {
    std::string name;
    QString query;
    QStringList notes;
};

class ListedSpan : public TimeEntryRoutes, public testing::WithParamInterface<SpanCase> {
protected:
    // Now is set after all these entries, so the words today and yesterday mean 10 and 9 April and
    // match none of them.
    ListedSpan()
    {
        now = berlin(2026, 4, 10, 12, 0);
        hour(2026, 1, 1, 5, u"new year"_s);
        hour(2026, 3, 1, 8, u"first of march"_s);
        // At 04:00 the work day of 1 March has an hour left, so this entry belongs to the 1st
        // although its date is the 2nd.
        hour(2026, 3, 2, 4, u"night after the first"_s);
        hour(2026, 3, 29, 4, u"night of the change"_s);
        // On this date 05:30 is only four and a half hours after midnight, so the entry still
        // belongs to the work day of 28 March.
        addEntry(kiln, {{berlin(2026, 3, 29, 5, 30), berlin(2026, 3, 29, 5, 45)}}, u"early on the change"_s);
        hour(2026, 3, 29, 12, u"day of the change"_s);
        // This one closes the work day of 29 March, as that of the 30th starts at 05:00.
        hour(2026, 3, 30, 4, u"night after the change"_s);
        hour(2026, 3, 30, 6, u"after the change"_s);
        // Starts exactly where the span of 1 March ends: it belongs to 2 March.
        addEntry(kiln, {{berlin(2026, 3, 2, 5, 0), berlin(2026, 3, 2, 5, 30)}}, u"on the edge"_s);
    }
};

// Only the start of an entry decides where it belongs, and the comparison includes the order,
// newest first.
TEST_P(ListedSpan, ListsTheEntriesThatStartInsideIt)
{
    EXPECT_EQ(notes(list(GetParam().query)), GetParam().notes);
}

// "from" alone covers one work day, and "to" is included in the span. January, February and March
// 2026 have 90 days, so 2 April is day 92, the longest span that is accepted. The end of a span is
// exclusive: the entry at 05:00 on 2 March is missing from the span of 1 March but present in the
// long one.
INSTANTIATE_TEST_SUITE_P(
    TimeEntryRoutes, ListedSpan,
    testing::Values(
        SpanCase{"FromAloneIsOneDay", u"?from=2026-03-01"_s, {u"night after the first"_s, u"first of march"_s}},
        // A work day begins five hours after midnight has passed: on 29 March,
        // when the clocks skip an hour, that is 06:00 summer time.
        SpanCase{"AShortDay", u"?from=2026-03-29"_s, {u"night after the change"_s, u"day of the change"_s}},
        SpanCase{"YesterdayInCapitals", u"?from=Yesterday&to=today"_s, {}},
        SpanCase{"FromTo",
                 u"?from=2026-03-29&to=2026-03-30"_s,
                 {u"after the change"_s, u"night after the change"_s, u"day of the change"_s}},
        SpanCase{"NinetyTwoDays",
                 u"?from=2026-01-01&to=2026-04-02"_s,
                 {u"after the change"_s, u"night after the change"_s, u"day of the change"_s, u"early on the change"_s,
                  u"night of the change"_s, u"on the edge"_s, u"night after the first"_s, u"first of march"_s,
                  u"new year"_s}}),
    CaseName());

struct BadSpan {
    std::string name;
    QString query;
    QString error;
};

class RefusedSpan : public TimeEntryRoutes, public testing::WithParamInterface<BadSpan> {};

TEST_P(RefusedSpan, Answers400)
{
    const HTTPResponse response = send(u"GET"_s, u"/v1/time"_s + GetParam().query);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(error(response), GetParam().error);
}

// 30 February has the right form but is no date, so it gets the same answer as a word. 3 April is
// day 93, one more than the accepted span above. Too long a span and one that runs backwards share
// a sentence.
INSTANTIATE_TEST_SUITE_P(
    TimeEntryRoutes, RefusedSpan,
    testing::Values(BadSpan{"FromNoDay", u"?from=soon"_s, u"from is YYYY-MM-DD, today or yesterday."_s},
                    BadSpan{"FromOutsideTheCalendar", u"?from=2026-02-30"_s,
                            u"from is YYYY-MM-DD, today or yesterday."_s},
                    BadSpan{"ToNoDay", u"?from=today&to=03/05"_s, u"to is YYYY-MM-DD, today or yesterday."_s},
                    BadSpan{"NinetyThreeDays", u"?from=2026-01-01&to=2026-04-03"_s,
                            u"Ask for up to three months at a time, with to on or after from."_s},
                    BadSpan{"ToBeforeFrom", u"?from=2026-03-05&to=2026-03-04"_s,
                            u"Ask for up to three months at a time, with to on or after from."_s}),
    CaseName());

// The store finds an entry by its id as a walk over every live entry in
// memory does, whatever edits are not saved yet.
TEST_F(TimeEntryRoutes, AnEntryIsFoundByItsIdAsEveryLiveEntryTellsIt)
{
    TimeEntry* kept = hour(2026, 3, 2, 9, u"kept"_s);
    TimeEntry* edited = hour(2026, 3, 3, 9, u"edited"_s);
    TimeEntry* removed = hour(2026, 3, 4, 9, u"removed"_s);
    TimeEntry* removedUnsaved = hour(2026, 3, 5, 9, u"removed, not saved"_s);
    // This removal is saved and the next one is not; both entries must be unknown to the lookup.
    context->remove(removed);
    keeper->save();
    context->remove(removedUnsaved);
    edited->setNote(u"edited, not saved"_s);
    // The new entry exists only in the context so far, so a lookup that asked the saved data alone
    // would miss it.
    TimeEntry* added = context->insert(ModelObject::make<TimeEntry>(loom, u"added, not saved"_s, now));
    ASSERT_TRUE(context->hasChanges());

    const QList<TimeEntry*> live = all<TimeEntry>();
    for (const QUuid& id :
         {kept->id(), edited->id(), removed->id(), removedUnsaved->id(), added->id(), QUuid::createUuid()}) {
        // The walk over the live entries is the reference: whatever it finds or misses, the lookup
        // has to agree. The last id in the list is freshly made and belongs to no entry.
        const auto walked = std::ranges::find(live, id, &TimeEntry::id);
        // The id is wrapped in a tab and spaces to show that the lookup trims what it is given.
        const AgentAPI::Found<TimeEntry*> found = findEntry(u" \t"_s + uuidText(id) + u" "_s, *keeper);
        if (walked == live.end()) {
            ASSERT_FALSE(found.has_value()) << uuidText(id).toStdString();
            EXPECT_EQ(found.error().status, 404);
        } else {
            ASSERT_TRUE(found.has_value()) << (*walked)->note().toStdString();
            EXPECT_EQ(*found, *walked);
        }
    }
}

TEST_F(TimeEntryRoutes, AnAtInTheSkippedHourStartsAtTheEndOfTheGap)
{
    now = berlin(2026, 4, 1, 12, 0);
    TimeEntry* entry = hour(2026, 3, 28, 2, u"night"_s);
    // Only the day is sent, so the entry keeps its time of 02:00. On 29 March the clocks jump from
    // 02:00 to 03:00, so the start becomes 03:00 summer time, which is 01:00 UTC.
    const HTTPResponse response = post(
        u"/v1/time/update"_s, (u"{\"entry\":\""_s + uuidText(entry->id()) + u"\",\"day\":\"2026-03-29\"}"_s).toUtf8());
    ASSERT_EQ(response.status, 200) << response.body.constData();
    EXPECT_EQ(object(response).value(u"startedAt"_s).toString(), u"2026-03-29T01:00:00Z"_s);
    // A move keeps the length of the entry: its end shifts along with its start.
    EXPECT_EQ(entry->seconds(now), 3600);
    EXPECT_EQ(changes.changes().constLast().summary, u"moved it \u2014 the 1 h on Kiln"_s);
}

TEST_F(TimeEntryRoutes, AnAtWithoutADayKeepsTheDayTheEntryStartsOn)
{
    TimeEntry* entry = hour(2026, 3, 2, 9, u"monday"_s);
    // The day comes from the entry and not from now: it stays on 2 March, although the time moves
    // from 9:00 to 23:30 and its hour now runs past midnight.
    const HTTPResponse response =
        post(u"/v1/time/update"_s, (u"{\"entry\":\""_s + uuidText(entry->id()) + u"\",\"at\":\"23:30\"}"_s).toUtf8());
    ASSERT_EQ(response.status, 200) << response.body.constData();
    EXPECT_EQ(entry->startedAt(), berlin(2026, 3, 2, 23, 30));
}

// A running entry has no end yet. Its note can be corrected while the clock goes on, but a new
// start is answered with 409, a conflict with its present state.
TEST_F(TimeEntryRoutes, OnlyTheNoteOfARunningEntryMayChange)
{
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Kiln"})").status, 200);
    const QString id = uuidText(running()->id());
    EXPECT_EQ(post(u"/v1/time/update"_s, (u"{\"entry\":\""_s + id + u"\",\"note\":\"firing\"}"_s).toUtf8()).status,
              200);
    EXPECT_EQ(running()->note(), u"firing"_s);
    EXPECT_EQ(post(u"/v1/time/update"_s, (u"{\"entry\":\""_s + id + u"\",\"at\":\"9:00\"}"_s).toUtf8()).status, 409);
}

TEST_F(TimeEntryRoutes, AProjectAloneClearsTheTaskOfTheEntry)
{
    TimeEntry* entry = hour(2026, 3, 2, 9, u"monday"_s);
    entry->setTaskID(glaze->id());
    keeper->save();
    // Kiln is already the project of this entry, and the name matches in lower case. Naming a
    // project without a task still takes the task off, and the log calls it a charge to Kiln.
    const HTTPResponse response = post(
        u"/v1/time/update"_s, (u"{\"entry\":\""_s + uuidText(entry->id()) + u"\",\"project\":\"kiln\"}"_s).toUtf8());
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(entry->taskID(), std::nullopt);
    EXPECT_EQ(changes.changes().constLast().summary, u"charged it to Kiln \u2014 the 1 h on Kiln"_s);
}

// The undo makes a new entry with the old content, so whoever kept the old id has to list the
// entries again to reach it.
TEST_F(TimeEntryRoutes, AnUndoneDeletionComesBackUnderANewId)
{
    TimeEntry* entry = hour(2026, 3, 2, 9, u"monday"_s);
    // The id is read before the deletion, because the last request needs the one the entry had
    // then.
    const QString id = uuidText(entry->id());
    const HTTPResponse deleted = post(u"/v1/time/delete"_s, (u"{\"entry\":\""_s + id + u"\"}"_s).toUtf8());
    EXPECT_EQ(deleted.body, R"({"deleted":"1 h on Kiln"})");
    ASSERT_EQ(undo().status, 200);
    ASSERT_EQ(all<TimeEntry>().size(), 1);
    EXPECT_EQ(all<TimeEntry>().constFirst()->note(), u"monday"_s);
    EXPECT_EQ(post(u"/v1/time/delete"_s, (u"{\"entry\":\""_s + id + u"\"}"_s).toUtf8()).status, 404);
}

} // namespace
