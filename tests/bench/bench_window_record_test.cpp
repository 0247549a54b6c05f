/*
 * Checks that a bench window's value survives being written to a JSON object and read back, and
 * that reading is all or nothing. One test sends values with and without a seed through the
 * encoder and decoder; the table of cases hands the decoder JSON written by hand and expects
 * either the id and seed or a refusal.
 */
#include "bench/bench_window_record.h"
#include "support/case_name.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto idText = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

TEST(BenchWindowRecord, AValueWithoutASeedIsWrittenWithoutTheKeyAndReadsBackAlike)
{
    const BenchWindow window{.id = QUuid::createUuid(), .seed = std::nullopt};
    const QJsonObject record = BenchWindowRecord::encode(window);
    EXPECT_FALSE(record.contains(u"seed"));
    EXPECT_EQ(BenchWindowRecord::decode(record), window);

    const BenchWindow seeded{.id = window.id,
                             .seed = BenchWindow::Seed{.section = BenchSection::code,
                                                       .project = QUuid::createUuid(),
                                                       .codeRemotePath = u"acme/widgets"_s}};
    EXPECT_EQ(BenchWindowRecord::decode(BenchWindowRecord::encode(seeded)), seeded);
    EXPECT_NE(seeded, window);
}

struct DecodeCase {
    const char* name;
    const char* json;
    // None when the whole value cannot be read.
    std::optional<BenchWindow::Seed> seed;
    // Needed beside the seed because an empty seed is also a good result: the row without a seed
    // has one and is still readable.
    bool readable = true;
};

class BenchWindowRecordDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(BenchWindowRecordDecoding, ReadsOrRefusesTheWholeValue)
{
    // The replacement is case-sensitive and takes each occurrence, so the key "id" stays as it is
    // while an "ID" given as a project is filled in too.
    const QByteArray json = QByteArray(GetParam().json).replace("ID", idText);
    const auto window = BenchWindowRecord::decode(QJsonDocument::fromJson(json).object());
    ASSERT_EQ(window.has_value(), GetParam().readable) << json.constData();
    // An expected refusal ends here, since reading through an empty optional is undefined.
    if (!window)
        return;
    EXPECT_EQ(window->id, QUuid::fromString(QLatin1StringView(idText)));
    EXPECT_EQ(window->seed, GetParam().seed);
}

// An unknown key such as "extra" is passed over, but one bad part refuses the whole value: a
// project of "x" takes the valid id and section down with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BenchWindowRecordDecoding,
    testing::Values(
        DecodeCase{"noSeed", R"({"id":"ID","extra":1})", std::nullopt},
        DecodeCase{"codeSectionOnly", R"({"id":"ID","seed":{"section":"code"}})",
                   BenchWindow::Seed{.section = BenchSection::code}},
        DecodeCase{"stackSection", R"({"id":"ID","seed":{"section":"dashboard","codeRemotePath":"a/b"}})",
                   BenchWindow::Seed{.section = BenchSection::dashboard, .codeRemotePath = u"a/b"_s}},
        DecodeCase{"missingId", R"({"seed":{"section":"code"}})", std::nullopt, false},
        DecodeCase{"idNotAnId", R"({"id":"window-1"})", std::nullopt, false},
        DecodeCase{"unknownSection", R"({"id":"ID","seed":{"section":"stack"}})", std::nullopt, false},
        DecodeCase{"seedWithoutSection", R"({"id":"ID","seed":{"project":"ID"}})", std::nullopt, false},
        DecodeCase{"projectNotAnId", R"({"id":"ID","seed":{"section":"planning","project":"x"}})", std::nullopt, false},
        DecodeCase{"pathNotText", R"({"id":"ID","seed":{"section":"code","codeRemotePath":7}})", std::nullopt, false}),
    CaseName());

} // namespace
