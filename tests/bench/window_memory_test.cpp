/*
 * Checks how a bench window's state is kept between sessions: one JSON table in the defaults holds
 * a record per window, keyed by the window's id text. The tests write through WindowMemory or
 * plant raw bytes under the same key, then read back through WindowMemory, the table or the state
 * built for a restored window. Damage is contained at two levels, a bad table as a whole and a bad
 * value key by key.
 */
#include "bench_fixture.h"

#include "platform/defaults_keys.h"
#include "platform/uuid_text.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

class WindowMemoryTest : public BenchFixture {
protected:
    // Bypasses WindowMemory, so a test can plant bytes that WindowMemory would not write itself.
    void writeTable(const QByteArray& json) { defaults.setData(DefaultsKeys::benchWindows, json); }
    QJsonObject table() const
    {
        // Missing or unparsable data both end as an empty object, so a test that needs to tell
        // them apart must read the raw bytes.
        return QJsonDocument::fromJson(defaults.dataValue(DefaultsKeys::benchWindows).value_or(QByteArray())).object();
    }

    // Must stay declared before memory, whose initialiser uses it.
    const QUuid id = QUuid::createUuid();
    WindowMemory memory{defaults, id};
};

TEST_F(WindowMemoryTest, ValueReadsOneKeyAndForgetDropsOnlyThisWindow)
{
    const WindowMemory other(defaults, QUuid::createUuid());
    memory.store({{u"benchView"_s, QJsonValue(u"week"_s)}});
    other.store({{u"benchView"_s, QJsonValue(u"list"_s)}});
    EXPECT_EQ(memory.value(u"benchView"), QJsonValue(u"week"_s));
    EXPECT_EQ(memory.value(u"openProjectID"), std::nullopt);

    memory.forget();
    EXPECT_FALSE(memory.read());
    EXPECT_EQ(memory.value(u"benchView"), std::nullopt);
    EXPECT_EQ(other.value(u"benchView"), QJsonValue(u"list"_s));
}

TEST_F(WindowMemoryTest, ForgettingAWindowWithoutARecordStillWritesTheTable)
{
    // A bare number holds no table, so there is no record to drop; the call still replaces it with
    // an empty object.
    writeTable("7");
    memory.forget();
    EXPECT_EQ(defaults.dataValue(DefaultsKeys::benchWindows), QByteArray("{}"));
}

TEST_F(WindowMemoryTest, ATableWithARecordThatIsNoRecordCountsAsEmptyAndTheNextStoreReplacesIt)
{
    const WindowMemory other(defaults, QUuid::createUuid());
    writeTable(QJsonDocument(QJsonObject{{uuidText(other.id()), QJsonObject{{u"benchView"_s, u"list"_s}}},
                                         {uuidText(id), u"not a record"_s}})
                   .toJson());
    // One entry that is not an object spoils the whole table, so even the well-formed record of
    // the other window is not read.
    EXPECT_FALSE(other.read());
    EXPECT_FALSE(memory.read());
    // Pruning leaves a table it cannot read alone.
    const QByteArray before = *defaults.dataValue(DefaultsKeys::benchWindows);
    WindowMemory::prune(defaults, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(defaults.dataValue(DefaultsKeys::benchWindows), before);

    memory.store({{u"benchView"_s, QJsonValue(u"week"_s)}});
    // The store started from an empty table, so the other window's record went with the bad one.
    EXPECT_EQ(table().keys(), QStringList{uuidText(id)});
}

// A restored window reads every key from its own record alone; a key of the
// wrong type or an unknown value falls back by itself, the others stay.
TEST_F(WindowMemoryTest, ABadRecordFallsBackKeyByKey)
{
    Project* project = addProject(u"Kiln Shed"_s);
    defaults.setString(DefaultsKeys::benchView, u"week"_s);
    defaults.setBool(DefaultsKeys::isListView, true);
    memory.store({
        {DefaultsKeys::benchView.toString(), QJsonValue(42)},
        {DefaultsKeys::benchSection.toString(), QJsonValue(u"garden"_s)},
        {DefaultsKeys::tavrinTab.toString(), QJsonValue(u"services"_s)},
        {DefaultsKeys::openProjectID.toString(), QJsonValue(uuidText(project->id()))},
        {DefaultsKeys::changesProjectID.toString(), QJsonValue(u"{not-an-id}"_s)},
        {u"somethingElse"_s, QJsonValue(true)},
    });
    const auto entry = windows.entryFor(BenchWindow{.id = id, .seed = std::nullopt});
    const AppState& state = *entry->state;
    EXPECT_EQ(state.place().benchView(), BenchView::list); // from isListView, not the plain "benchView"
    // "garden" names no section, so this is the fallback, while the valid "services" below is
    // kept.
    EXPECT_EQ(state.place().benchSection(), BenchSection::planning);
    EXPECT_EQ(state.place().tavrinTab(), TavrinTab::services);
    EXPECT_EQ(state.place().openProjectID(), project->id());
    EXPECT_EQ(state.place().changesProjectID(), std::nullopt);
    // What the window now shows is written back over the bad values.
    EXPECT_EQ(memory.value(DefaultsKeys::benchView), QJsonValue(u"list"_s));
    // The malformed id gave no project, so its key is gone from the record rather than kept as
    // text.
    EXPECT_EQ(memory.value(DefaultsKeys::changesProjectID), std::nullopt);
}

} // namespace
