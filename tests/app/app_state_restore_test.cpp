#include "app_state_fixture.h"

#include "platform/defaults_keys.h"
#include "platform/uuid_text.h"
#include "support/case_name.h"

#include <QJsonObject>

namespace {

using namespace Qt::StringLiterals;

const QUuid restoreProjectA = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);
const QUuid restoreProjectB = QUuid::fromString(u"0e1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_s);
const QUuid categoryC = QUuid::fromString(u"11111111-2222-4333-8444-555555555555"_s);

using Pairs = QList<std::pair<QString, QString>>;

struct RestoreCase {
    std::string name;
    Pairs plain;                 // plain settings keys
    std::optional<Pairs> record; // the window's record, when it has one
    bool listFlag = false;       // the older "isListView" key
    BenchView view = BenchView::board;
    TavrinTab tab = TavrinTab::packages;
    BenchSection section = BenchSection::planning;
    std::optional<QUuid> category;
    std::optional<QUuid> open;
    std::optional<QUuid> changes;
    std::optional<QUuid> planning;
};

class RestoreTable : public AppStateTest, public testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTable, TakesEachRememberedValueOrFallsBackKeyByKey)
{
    const RestoreCase& c = GetParam();
    for (const auto& [key, value] : c.plain)
        defaults.setString(key, value);
    if (c.listFlag)
        defaults.setBool(DefaultsKeys::isListView, true);
    const QUuid window = QUuid::createUuid();
    if (c.record) {
        QList<WindowMemory::Change> changes;
        for (const auto& [key, value] : *c.record)
            changes.append({key, QJsonValue(value)});
        memoryFor(window).store(changes);
    }

    auto state = makeState(memoryFor(window));
    EXPECT_EQ(state->place().benchView(), c.view);
    EXPECT_EQ(state->place().tavrinTab(), c.tab);
    EXPECT_EQ(state->place().benchSection(), c.section);
    EXPECT_EQ(state->place().boardCategoryID(), c.category);
    EXPECT_EQ(state->place().openProjectID(), c.open);
    EXPECT_EQ(state->place().changesProjectID(), c.changes);
    EXPECT_EQ(state->place().planningProjectID(), c.planning);

    // The record then holds what was used, in its stored form.
    const QJsonObject record = memoryFor(window).read().value_or(QJsonObject());
    EXPECT_EQ(record.value(u"benchView"_s).toString(), rawText(c.view));
    EXPECT_EQ(record.value(u"tavrinTab"_s).toString(), rawText(c.tab));
    EXPECT_EQ(record.value(u"benchSection"_s).toString(), rawText(c.section));
    EXPECT_EQ(record.contains(u"openProjectID"_s), c.open.has_value());
    EXPECT_EQ(record.contains(u"boardCategoryID"_s), c.category.has_value());
}

const QString a = uuidText(restoreProjectA);
const QString b = uuidText(restoreProjectB);
const QString cat = uuidText(categoryC);

INSTANTIATE_TEST_SUITE_P(
    WindowState, RestoreTable,
    testing::Values(RestoreCase{.name = "NothingRemembered"},
                    RestoreCase{.name = "NoRecordStartsFromPlainKeys",
                                .plain = {{u"benchView"_s, u"week"_s},
                                          {u"tavrinTab"_s, u"services"_s},
                                          {u"benchSection"_s, u"code"_s},
                                          {u"openProjectID"_s, a},
                                          {u"boardCategoryID"_s, cat}},
                                .view = BenchView::week,
                                .tab = TavrinTab::services,
                                .section = BenchSection::code,
                                .category = categoryC,
                                .open = restoreProjectA},
                    RestoreCase{.name = "UnknownViewWithListFlagGivesList",
                                .record = Pairs{{u"benchView"_s, u"grid"_s}},
                                .listFlag = true,
                                .view = BenchView::list},
                    RestoreCase{.name = "UnknownViewWithoutFlagGivesBoard",
                                .record = Pairs{{u"benchView"_s, u"Week"_s}}},
                    RestoreCase{.name = "RecordWithoutTabIgnoresPlainTab",
                                .plain = {{u"tavrinTab"_s, u"projects"_s}, {u"benchSection"_s, u"code"_s}},
                                .record = Pairs{{u"benchView"_s, u"list"_s}},
                                .view = BenchView::list},
                    RestoreCase{.name = "CapitalisedTextsFallBack",
                                .record = Pairs{{u"benchSection"_s, u"Code"_s}, {u"tavrinTab"_s, u"Projects"_s}}},
                    RestoreCase{.name = "PlanningTextGivesPlanning",
                                .record = Pairs{{u"benchSection"_s, u"planning"_s}, {u"tavrinTab"_s, u"projects"_s}},
                                .tab = TavrinTab::projects},
                    RestoreCase{.name = "MalformedIdsGiveNone",
                                .record = Pairs{{u"openProjectID"_s, u"not-a-uuid"_s},
                                                {u"boardCategoryID"_s, u"{"_s + a + u"}"_s},
                                                {u"changesProjectID"_s, b},
                                                {u"planningProjectID"_s, a.left(35)}},
                                .changes = restoreProjectB},
                    RestoreCase{.name = "RecordedIdsInAnyLetterCase",
                                .record = Pairs{{u"openProjectID"_s, a.toLower()},
                                                {u"planningProjectID"_s, b},
                                                {u"benchSection"_s, u"dashboard"_s}},
                                .section = BenchSection::dashboard,
                                .open = restoreProjectA,
                                .planning = restoreProjectB}),
    CaseName());

TEST_F(AppStateTest, AValueOfAnotherTypeInTheRecordCountsAsAbsent)
{
    const QUuid window = QUuid::createUuid();
    memoryFor(window).store({{u"benchView"_s, QJsonValue(2)}, {u"tavrinTab"_s, QJsonValue(true)}});
    auto state = makeState(memoryFor(window));
    EXPECT_EQ(state->place().benchView(), BenchView::board);
    EXPECT_EQ(state->place().tavrinTab(), TavrinTab::packages);
}

TEST_F(AppStateTest, AMalformedIdIsRemovedFromTheRecordAndThePlainKeys)
{
    const QUuid window = QUuid::createUuid();
    defaults.setString(DefaultsKeys::openProjectID, a);
    memoryFor(window).store({{u"openProjectID"_s, QJsonValue(u"nonsense"_s)}});
    auto state = makeState(memoryFor(window));
    EXPECT_FALSE(state->place().openProjectID());
    EXPECT_FALSE(defaults.contains(DefaultsKeys::openProjectID));
    EXPECT_FALSE(memoryFor(window).read()->contains(u"openProjectID"_s));
}

TEST_F(AppStateTest, ASeedReplacesOnlyTheSectionAndTheProjectIds)
{
    const QUuid window = QUuid::createUuid();
    memoryFor(window).store({{u"benchView"_s, QJsonValue(u"week"_s)},
                             {u"tavrinTab"_s, QJsonValue(u"services"_s)},
                             {u"boardCategoryID"_s, QJsonValue(cat)},
                             {u"benchSection"_s, QJsonValue(u"dashboard"_s)},
                             {u"openProjectID"_s, QJsonValue(a)},
                             {u"changesProjectID"_s, QJsonValue(a)},
                             {u"planningProjectID"_s, QJsonValue(b)}});
    auto state = makeState(memoryFor(window), BenchWindow::Seed{.section = BenchSection::code});

    EXPECT_EQ(state->place().benchSection(), BenchSection::code);
    EXPECT_FALSE(state->place().openProjectID());
    EXPECT_FALSE(state->place().changesProjectID());
    EXPECT_FALSE(state->place().planningProjectID());
    EXPECT_EQ(state->place().benchView(), BenchView::week);
    EXPECT_EQ(state->place().tavrinTab(), TavrinTab::services);
    EXPECT_EQ(state->place().boardCategoryID(), categoryC);
    const QJsonObject record = *memoryFor(window).read();
    EXPECT_EQ(record.value(u"benchSection"_s).toString(), u"code"_s);
    EXPECT_FALSE(record.contains(u"openProjectID"_s));
    EXPECT_FALSE(record.contains(u"planningProjectID"_s));
}

TEST_F(AppStateTest, ASeedsProjectOpensThatProject)
{
    auto state = makeState(memoryFor(QUuid::createUuid()),
                           BenchWindow::Seed{.section = BenchSection::planning, .project = restoreProjectB});
    EXPECT_EQ(state->place().openProjectID(), restoreProjectB);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::openProjectID), b);
}

TEST_F(AppStateTest, AStateWithoutMemoryWritesNoRecordButRemembersItsIdsInThePlainKeys)
{
    defaults.setString(DefaultsKeys::openProjectID, a.toLower());
    defaults.setString(DefaultsKeys::changesProjectID, u"garbage"_s);
    auto state = makeState();
    EXPECT_EQ(state->place().openProjectID(), restoreProjectA);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::openProjectID), a); // written again, in upper case
    EXPECT_FALSE(defaults.contains(DefaultsKeys::changesProjectID));
    EXPECT_FALSE(defaults.contains(DefaultsKeys::benchWindows));
}

TEST_F(AppStateTest, RememberAllFillsTheRecordOfAMemoryAttachedLater)
{
    auto state = makeState();
    state->place().setBenchView(BenchView::week);
    const QUuid window = QUuid::createUuid();
    state->place().setMemory(memoryFor(window));
    state->place().rememberAll();
    const QJsonObject record = *memoryFor(window).read();
    EXPECT_EQ(record.value(u"benchView"_s).toString(), u"week"_s);
    EXPECT_EQ(record.value(u"benchSection"_s).toString(), u"planning"_s);
    EXPECT_TRUE(record.contains(u"touched"_s));
}

// Writing remembered fields.

TEST_F(AppStateTest, SettingTheSectionAlreadyShownAnnouncesNothingButStillWritesItThrough)
{
    const QUuid window = QUuid::createUuid();
    auto state = makeState(memoryFor(window));
    defaults.remove(DefaultsKeys::benchSection);
    QSignalSpy spy(&state->place(), &BenchPlace::benchSectionChanged);
    state->place().setBenchSection(BenchSection::planning);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::benchSection), u"planning"_s);
    state->place().setBenchSection(BenchSection::dashboard);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::benchSection), u"dashboard"_s);
    EXPECT_EQ(memoryFor(window).read()->value(u"benchSection"_s).toString(), u"dashboard"_s);
}

TEST_F(AppStateTest, ClearingTheOpenProjectRemovesItFromBothPlaces)
{
    const QUuid window = QUuid::createUuid();
    auto state = makeState(memoryFor(window));
    state->place().setOpenProjectID(restoreProjectA);
    ASSERT_EQ(memoryFor(window).read()->value(u"openProjectID"_s).toString(), a);
    state->place().setOpenProjectID(std::nullopt);
    EXPECT_FALSE(defaults.contains(DefaultsKeys::openProjectID));
    EXPECT_FALSE(memoryFor(window).read()->contains(u"openProjectID"_s));
}

TEST_F(AppStateTest, EachWindowKeepsItsOwnRecordWhileThePlainKeyFollowsTheLastChange)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    auto one = makeState(memoryFor(first));
    auto two = makeState(memoryFor(second));
    one->place().setTavrinTab(TavrinTab::services);
    two->place().setTavrinTab(TavrinTab::projects);
    EXPECT_EQ(memoryFor(first).read()->value(u"tavrinTab"_s).toString(), u"services"_s);
    EXPECT_EQ(memoryFor(second).read()->value(u"tavrinTab"_s).toString(), u"projects"_s);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::tavrinTab), u"projects"_s);
}

TEST_F(AppStateTest, AnEqualRequestIsStoredSilentlyAndOneDifferingOnlyInItsIdIsAnnounced)
{
    auto state = makeState();
    QSignalSpy spy(&state->codeRequests(), &CodeRequests::codeRequestChanged);
    const CodeRequests::Request first{.remotePath = u"me/tide"_s};
    state->codeRequests().setCodeRequest(first);
    state->codeRequests().setCodeRequest(first);
    EXPECT_EQ(spy.count(), 1);
    state->codeRequests().setCodeRequest(CodeRequests::Request{.remotePath = u"me/tide"_s});
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(AppStateTest, TheSameStageDuringADragIsAnnouncedOnce)
{
    auto state = makeState();
    QSignalSpy spy(&state->drag(), &BenchDrag::overStageChanged);
    for (int i = 0; i < 5; ++i)
        state->drag().setOverStage(Stage::building);
    EXPECT_EQ(spy.count(), 1);
}

// The window memory itself.

TEST_F(AppStateTest, PruningDropsRecordsUntouchedForThirtyDays)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QUuid recent = QUuid::createUuid();
    const QUuid old = QUuid::createUuid();
    memoryFor(recent).store({{u"benchView"_s, QJsonValue(u"list"_s)}}, now.addSecs(-(30 * 86400 - 60)));
    memoryFor(old).store({{u"benchView"_s, QJsonValue(u"week"_s)}}, now.addSecs(-30 * 86400));
    WindowMemory::prune(defaults, now);
    EXPECT_TRUE(memoryFor(recent).read());
    EXPECT_FALSE(memoryFor(old).read());
}

TEST_F(AppStateTest, UnreadableWindowRecordsCountAsNone)
{
    defaults.setData(DefaultsKeys::benchWindows, "not json");
    const QUuid window = QUuid::createUuid();
    EXPECT_FALSE(memoryFor(window).read());
    defaults.setString(DefaultsKeys::benchView, u"week"_s);
    auto state = makeState(memoryFor(window));
    EXPECT_EQ(state->place().benchView(), BenchView::week);
    EXPECT_TRUE(memoryFor(window).read());
}

TEST(BenchSectionLabel, GivesTheTabTextsWhileRawTextsStay)
{
    EXPECT_EQ(label(BenchSection::planning), u"PLANNING"_s);
    EXPECT_EQ(label(BenchSection::code), u"CODE"_s);
    EXPECT_EQ(label(BenchSection::dashboard), u"STACK"_s);
    EXPECT_EQ(rawText(BenchSection::dashboard), u"dashboard"_s);
}

} // namespace
