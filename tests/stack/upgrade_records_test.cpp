/*
 * Checks the text and JSON forms of the upgrade records: which raw texts name a state, which
 * objects decode to a step or a blocker, what is written back, and how a blocker reads as a
 * sentence. JSON cases pass through json() and then a decode(), which gives no value for a record
 * it refuses. Sentence cases build the blocker directly, so wording is tested apart from decoding.
 */
#include "model/upgrade_blocker.h"
#include "model/upgrade_state.h"
#include "model/upgrade_step.h"
#include "support/case_name.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// QJsonDocument holds an array or an object at its top level, so the text is wrapped in brackets
// and the first element taken. That lets a case pass a bare string such as "react" as well as an
// object.
QJsonValue json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().first();
}

TEST(UpgradeStateTest, RawTextsAreExactAndCaseSensitive)
{
    EXPECT_EQ(fromRawText<UpgradeState>(u"blocked_with_path"), UpgradeState::blockedWithPath);
    EXPECT_EQ(fromRawText<UpgradeState>(u"blocked_no_path"), UpgradeState::blockedNoPath);
    EXPECT_EQ(rawText(UpgradeState::blockedNoPath), u"blocked_no_path"_s);
    EXPECT_EQ(fromRawText<UpgradeState>(u"Blocked_with_path"), std::nullopt);
    EXPECT_EQ(fromRawText<UpgradeState>(u"Clear"), std::nullopt);
}

TEST(UpgradeStepTest, DecodesOptionalsAndWritesBackOnlyWhatIsPresent)
{
    // A null kind and a missing from both decode to an absent value, and toJson() then leaves out
    // both keys instead of writing null.
    const std::optional<UpgradeStep> step = UpgradeStep::decode(json(R"({"name":"react","to":"19.0.0","kind":null})"));
    ASSERT_TRUE(step);
    EXPECT_EQ(*step, (UpgradeStep{u"react"_s, std::nullopt, u"19.0.0"_s, std::nullopt}));
    EXPECT_EQ(step->toJson(), (QJsonObject{{"name"_L1, "react"_L1}, {"to"_L1, "19.0.0"_L1}}));

    const std::optional<UpgradeStep> full =
        UpgradeStep::decode(json(R"({"name":"react","from":"18.2.0","to":"19.0.0","kind":"major","extra":1})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (UpgradeStep{u"react"_s, u"18.2.0"_s, u"19.0.0"_s, u"major"_s}));
    EXPECT_EQ(UpgradeStep::decode(full->toJson()), full);
}

struct RefusedRecord {
    const char* name;
    const char* json;
};

class RefusedRecordTest : public testing::TestWithParam<RefusedRecord> {};

TEST_P(RefusedRecordTest, FailsToDecode)
{
    const QJsonValue value = json(GetParam().json);
    // The case name picks the decoder: a new case for steps must begin with Step, or it is run
    // against UpgradeBlocker.
    if (QByteArray(GetParam().name).startsWith("Step"))
        EXPECT_EQ(UpgradeStep::decode(value), std::nullopt);
    else
        EXPECT_EQ(UpgradeBlocker::decode(value), std::nullopt);
}

// A value of the wrong type refuses the whole record, even in an optional field: from given as the
// number 18 is not turned into text. Null does not satisfy a required field either.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRecordTest,
                         testing::Values(RefusedRecord{"StepWithoutTo", R"({"name":"react","from":"1.0.0"})"},
                                         RefusedRecord{"StepWithNumericTo", R"({"name":"react","to":19})"},
                                         RefusedRecord{"StepWithNumericFrom",
                                                       R"({"name":"react","to":"19","from":18})"},
                                         RefusedRecord{"StepNotAnObject", R"("react")"},
                                         RefusedRecord{"BlockerWithoutName", R"({"constraint":"^18"})"},
                                         RefusedRecord{"BlockerWithNullName", R"({"name":null})"},
                                         RefusedRecord{"BlockerWithListKind", R"({"name":"node","kind":["engine"]})"}),
                         CaseName{});

TEST(UpgradeBlockerTest, NameAloneDecodesWithEveryOptionalAbsent)
{
    const std::optional<UpgradeBlocker> blocker = UpgradeBlocker::decode(json(R"({"name":"react-dom"})"));
    ASSERT_TRUE(blocker);
    EXPECT_EQ(*blocker, UpgradeBlocker{u"react-dom"_s});
    EXPECT_EQ(blocker->sentence(u"react"_s), u"react-dom requires react"_s);
    EXPECT_EQ(blocker->toJson(), (QJsonObject{{"name"_L1, "react-dom"_L1}}));
}

TEST(UpgradeBlockerTest, AbsentAndEmptyDiffer)
{
    // Only the fourth field, the kind, differs here: absent on the left, empty text on the right.
    EXPECT_NE((UpgradeBlocker{u"a"_s, {}, {}, std::nullopt, {}}), (UpgradeBlocker{u"a"_s, {}, {}, u""_s, {}}));
}

struct SentenceCase {
    const char* name;
    UpgradeBlocker blocker;
    QString sentence;
};

class BlockerSentenceTest : public testing::TestWithParam<SentenceCase> {};

TEST_P(BlockerSentenceTest, ReadsAsOneLine)
{
    EXPECT_EQ(GetParam().blocker.sentence(u"react"_s), GetParam().sentence);
}

// An exact engine is tried first, then an exact outbound, then the plain requires form, so Engine
// with a capital falls through to the last. Empty text reads like an absent value and takes its
// joining mark with it: dom with an empty version and constraint gives "dom requires react", with
// no @ and no trailing space.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockerSentenceTest,
    testing::Values(
        SentenceCase{"Requires",
                     {u"react-dom"_s, u"18.2.0"_s, u"^18.2.0"_s, {}, {}},
                     u"react-dom@18.2.0 requires react ^18.2.0"_s},
        SentenceCase{"Engine",
                     {u"node"_s, u">=16"_s, u">=18.17"_s, u"engine"_s, {}},
                     u"Needs node >=18.17; this project declares >=16."_s},
        SentenceCase{"Outbound",
                     {u"react-native"_s, u"0.73.0"_s, u"^19"_s, {}, u"outbound"_s},
                     u"Needs react-native ^19; 0.73.0 is installed."_s},
        SentenceCase{"BareEngine", {u"node"_s, {}, {}, u"engine"_s, {}}, u"Needs node."_s},
        SentenceCase{"EmptyConstraintAndVersion", {u"dom"_s, u""_s, u""_s, {}, {}}, u"dom requires react"_s},
        SentenceCase{"EmptyVersionEngine", {u"node"_s, u""_s, u">=18"_s, u"engine"_s, {}}, u"Needs node >=18."_s},
        SentenceCase{"EmptyVersionOutbound", {u"x"_s, u""_s, {}, {}, u"outbound"_s}, u"Needs x."_s},
        SentenceCase{"EngineWinsOverOutbound",
                     {u"node"_s, u"16"_s, {}, u"engine"_s, u"outbound"_s},
                     u"Needs node; this project declares 16."_s},
        SentenceCase{"OtherCaseFallsThrough",
                     {u"node"_s, u"16"_s, u">=18"_s, u"Engine"_s, u"Outbound"_s},
                     u"node@16 requires react >=18"_s}),
    CaseName{});

} // namespace
