/*
 * Checks what CloudStore::openElsewhere decides about pulled time sessions: show a clock running
 * on another computer, forget it, or decide nothing. The fixture has a fixed present, an id for
 * this computer, and one entry with a project and one without. The tests hand over rows as a batch
 * and read the answer by session id. They cover the age limit, sessions also held here, and two
 * rows for one session.
 */
#include "model/bench_fixture.h"

#include "cloud/batch.h"
#include "cloud/open_elsewhere.h"
#include "model/project.h"
#include "model/time_entry.h"
#include "model/time_session.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Answer = std::optional<std::optional<CloudStore::ElsewhereClock>>;
// The answer that tells the caller to forget the session's clock.
const Answer forgotten(std::in_place, std::nullopt);

class OpenElsewhere : public testing::Test {
protected:
    // What the answer says of one pulled session: no key, or its value.
    Answer decided(const CloudRows::TimeSessionRow& row)
    {
        const CloudRows::Batch batch{.timeSessions = {row}};
        const auto answer = CloudStore::openElsewhere(batch, *context, now, thisComputer);
        // The key must be looked for first: value() on a missing key gives an empty optional,
        // which is also how "forget" is stored. Wrapped in Answer, an empty value stays distinct
        // from no answer at all.
        return answer.contains(row.id) ? Answer(answer.value(row.id)) : std::nullopt;
    }
    CloudRows::TimeSessionRow row(const QDateTime& start, std::optional<QUuid> entryId,
                                  std::optional<QDateTime> end = std::nullopt)
    {
        return {
            .id = QUuid::createUuid(), .entry_id = entryId, .started_at = start, .ended_at = end, .updated_at = start};
    }

    // The store is declared before the objects inserted into it, because members are initialised
    // in that order.
    std::unique_ptr<ModelContext> context = openBench();
    const QUuid thisComputer = QUuid::createUuid();
    const QDateTime now = at(10);
    Project* project = context->insert(
        ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::idea, QString(), at(1), std::nullopt, QString()));
    TimeEntry* entry = context->insert(ModelObject::make<TimeEntry>(project, u"Firing"_s, at(1)));
    TimeEntry* loose = context->insert(ModelObject::make<TimeEntry>(nullptr, u"No project"_s, at(1)));
};

TEST_F(OpenElsewhere, EachPulledSessionIsShownForgottenOrLeftAlone)
{
    // 12 * 3600 - 60 is 43140 seconds, or 11 h 59 min, and is still shown. Exactly 43200 seconds
    // is already too old, so the limit itself falls on the forgotten side.
    const QDateTime recent = now.addSecs(-(12 * 3600 - 60));
    const QDateTime tooOld = now.addSecs(-12 * 3600);
    const CloudStore::ElsewhereClock shown{project->id(), recent};
    struct Case {
        const char* name;
        CloudRows::TimeSessionRow row;
        Answer expected;
    };
    const Case cases[] = {
        {"open, 11 h 59 min old, known entry: shown", row(recent, entry->id()), Answer(shown)},
        {"started twelve hours ago: forgotten", row(tooOld, entry->id()), forgotten},
        {"ended: forgotten", row(recent, entry->id(), now), forgotten},
        {"starts after now: shown", row(now.addSecs(5), entry->id()),
         Answer(CloudStore::ElsewhereClock{project->id(), now.addSecs(5)})},
        {"no entry id", row(recent, std::nullopt), std::nullopt},
        {"entry unknown here", row(recent, QUuid::createUuid()), std::nullopt},
        {"entry without project", row(recent, loose->id()), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decided(c.row), c.expected) << c.name;
}

// A run held here is this computer's own clock only when its entry carries
// this computer's tag or none; tagged with another computer, it is that
// computer's clock and is shown as running there.
TEST_F(OpenElsewhere, ARunHeldHereCountsAsOwnOnlyUnderThisComputersTag)
{
    const QDateTime start = now.addSecs(-600);
    auto* run = context->insert(ModelObject::make<TimeSession>(start, std::nullopt));
    run->setEntry(entry);
    // The row is taken once and carries the id of a session in this store. The changes below are
    // made to the stored entry alone, so the tag is read from there and not from the row.
    const auto pulled = CloudRows::TimeSessionRow::of(*run, std::nullopt);

    for (const std::optional<QUuid>& tag : {std::optional<QUuid>(), std::optional(thisComputer)}) {
        entry->setDeviceID(tag);
        EXPECT_EQ(decided(pulled), std::nullopt) << "own clock: nothing decided";
    }
    entry->setDeviceID(QUuid::createUuid());
    EXPECT_EQ(decided(pulled), Answer(CloudStore::ElsewhereClock{project->id(), start}));
}

TEST_F(OpenElsewhere, ALaterRowThatDecidesNothingKeepsTheEarlierAnswer)
{
    const auto open = row(now.addSecs(-60), entry->id());
    auto unknownEntry = open;
    // The copy keeps the session's id but names an entry that is unknown here, which by itself
    // gives no answer. The clock decided by the first row must still be there afterwards.
    unknownEntry.entry_id = QUuid::createUuid();
    const CloudRows::Batch batch{.timeSessions = {open, unknownEntry}};

    const auto answer = CloudStore::openElsewhere(batch, *context, now, thisComputer);

    EXPECT_EQ(answer.value(open.id), CloudStore::ElsewhereClock(project->id(), open.started_at));
    // An empty batch gives an empty answer, with no word on sessions that were not pulled.
    EXPECT_TRUE(CloudStore::openElsewhere({}, *context, now, thisComputer).isEmpty());
}

} // namespace
