/*
 * Checks how version text is parsed and ordered. A table covers lenient parsing, a chain of rising
 * versions covers precedence, and a last test compares the order with npm's semver package run in
 * Node. That test sends one list of versions to a child process and gets back a matrix of results,
 * and it is skipped when Node or the package isn't there.
 */
#include "model/package_bump.h"
#include "support/case_name.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ParseCase {
    const char* name;
    QString text;
    // Holds the three numbers and then the prerelease identifiers; nullopt means the text can't be
    // read as a version.
    std::optional<ParsedVersion> parsed;
};

class ParseVersionTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseVersionTest, ReadsLeniently)
{
    EXPECT_EQ(parseVersion(GetParam().text), GetParam().parsed);
}

// Missing numbers are filled with zero, so "v1.2" reads as 1.2.0, while a fourth number is
// refused. Build text is dropped, and it has to be cut off before a dash is looked for: in
// "1.0.0+build-5" the dash would otherwise start a prerelease "5". Spaces, tabs and no-break
// spaces are trimmed at the ends, but a line break makes the text unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseVersionTest,
    testing::Values(
        ParseCase{"TrimmedWithV", u" \tv1.2\u00a0"_s, ParsedVersion{{1, 2, 0}, {}}},
        ParseCase{"EqualsAndV", u"=v1.0"_s, ParsedVersion{{1, 0, 0}, {}}},
        ParseCase{"DoubleV", u"vV1.0"_s, ParsedVersion{{1, 0, 0}, {}}},
        ParseCase{"LeadingZeros", u"01.002"_s, ParsedVersion{{1, 2, 0}, {}}},
        ParseCase{"PrereleaseAndBuild", u"1.0.0-rc.1+build.5"_s, ParsedVersion{{1, 0, 0}, {u"rc"_s, u"1"_s}}},
        ParseCase{"DashInBuild", u"1.0.0+build-5"_s, ParsedVersion{{1, 0, 0}, {}}},
        ParseCase{"EmptyIdentifiersDropped", u"1.0.0-alpha..beta"_s, ParsedVersion{{1, 0, 0}, {u"alpha"_s, u"beta"_s}}},
        ParseCase{"EmptyPrerelease", u"1.0.0-"_s, ParsedVersion{{1, 0, 0}, {}}},
        ParseCase{"LineBreakNotTrimmed", u"1.0.0\n"_s, std::nullopt},
        ParseCase{"FourNumbers", u"1.2.3.4"_s, std::nullopt}, ParseCase{"Wildcard", u"1.x"_s, std::nullopt},
        ParseCase{"EmptyPiece", u"1..2"_s, std::nullopt}, ParseCase{"OnlyV", u"v"_s, std::nullopt},
        ParseCase{"Empty", u""_s, std::nullopt}, ParseCase{"TooLarge", u"1.99999999999999999999.0"_s, std::nullopt}),
    CaseName{});

TEST(CompareVersionsTest, FollowsPrecedence)
{
    // Each version ranks below the next. Numeric identifiers compare as numbers, so beta.2 comes
    // before beta.11, and the release itself ranks above all its prereleases.
    const QStringList chain{u"1.0.0-alpha"_s,  u"1.0.0-alpha.1"_s, u"1.0.0-alpha.beta"_s, u"1.0.0-beta"_s,
                            u"1.0.0-beta.2"_s, u"1.0.0-beta.11"_s, u"1.0.0-rc.1"_s,       u"1.0.0"_s};
    // Neighbours are compared both ways round, which catches a comparison that is right in one
    // direction only.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        EXPECT_EQ(compareVersions(chain[i], chain[i + 1]), -1) << qPrintable(chain[i]);
        EXPECT_EQ(compareVersions(chain[i + 1], chain[i]), 1) << qPrintable(chain[i]);
    }
    // Equal doesn't mean the same text: missing numbers, an empty prerelease and build text make
    // no difference.
    EXPECT_EQ(compareVersions(u"v2", u"2.0.0"), 0);
    EXPECT_EQ(compareVersions(u"1.0.0-", u"1.0.0"), 0);
    EXPECT_EQ(compareVersions(u"1.0.0+a", u"1.0.0+b"), 0);
    // One unreadable side is enough for no result at all, which is distinct from 0 for equal.
    EXPECT_EQ(compareVersions(u"2.0", u"abc"), std::nullopt);
    // An identifier past 64 bits is text, and text ranks above numbers.
    EXPECT_EQ(compareVersions(u"1.0.0-99999999999999999999", u"1.0.0-5"), 1);
    // A dash is no sign: "-1" is text as well.
    EXPECT_EQ(compareVersions(u"1.0.0-alpha.-1", u"1.0.0-alpha.1"), 1);
}

// The strict versions the ordering is checked on against npm's own semver.
const QStringList strictVersions{u"0.0.0"_s,
                                 u"0.0.1"_s,
                                 u"0.1.0"_s,
                                 u"0.9.9"_s,
                                 u"1.0.0-0"_s,
                                 u"1.0.0-0.3.7"_s,
                                 u"1.0.0-1"_s,
                                 u"1.0.0-2"_s,
                                 u"1.0.0-10"_s,
                                 u"1.0.0--1"_s,
                                 u"1.0.0-alpha.-1"_s,
                                 u"1.0.0-alpha"_s,
                                 u"1.0.0-alpha.1"_s,
                                 u"1.0.0-alpha.0"_s,
                                 u"1.0.0-alpha.beta"_s,
                                 u"1.0.0-beta"_s,
                                 u"1.0.0-beta.2"_s,
                                 u"1.0.0-beta.11"_s,
                                 u"1.0.0-rc.1"_s,
                                 u"1.0.0-x.7.z.92"_s,
                                 u"1.0.0-x-y-z.1"_s,
                                 u"1.0.0-A"_s,
                                 u"1.0.0-Z.a"_s,
                                 u"1.0.0-a.b.c.d"_s,
                                 u"1.0.0"_s,
                                 u"1.0.0+build.1"_s,
                                 u"1.0.1"_s,
                                 u"1.2.3-rc.1+meta"_s,
                                 u"1.2.3"_s,
                                 u"1.10.0"_s,
                                 u"1.9.0"_s,
                                 u"2.0.0-rc.1"_s,
                                 u"2.0.0"_s,
                                 u"10.0.0"_s,
                                 u"10.20.30"_s,
                                 u"999999.0.0"_s};

TEST(CompareVersionsTest, AgreesWithNpmSemverOnStrictVersions)
{
    const QString semver = QStringLiteral(TAVRIN_TEST_PEERS) + u"/semver"_s;
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    // Skipping keeps the suite usable on machines without Node; the comparison then simply isn't
    // made.
    if (node.isEmpty() || !QFileInfo::exists(semver + u"/package.json"_s))
        GTEST_SKIP() << "node and the semver test peer are needed";

    QProcess process;
    // With -e there is no script path, so process.argv[1] is the first extra argument, the package
    // folder, and process.argv[2] is the JSON list. Row a, column b of the output holds
    // semver.compare(a, b), in the order of the list.
    process.start(node,
                  {u"-e"_s, uR"(
        const semver = require(process.argv[1]);
        const versions = JSON.parse(process.argv[2]);
        process.stdout.write(JSON.stringify(versions.map(a => versions.map(b => semver.compare(a, b)))));
    )"_s,
                   semver, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(strictVersions)).toJson())});
    // False after 30 seconds without an end, and also when the process couldn't start.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    // Output that isn't a JSON array parses to an empty one and fails here, before any row is
    // read.
    ASSERT_EQ(rows.size(), strictVersions.size());
    for (qsizetype i = 0; i < strictVersions.size(); ++i) {
        // Runs over the full square, so both directions of a pair and each version against itself
        // are compared. An unreadable version gives nullopt, which equals no number and fails as
        // well.
        for (qsizetype j = 0; j < strictVersions.size(); ++j) {
            EXPECT_EQ(compareVersions(strictVersions[i], strictVersions[j]), rows[i].toArray()[j].toInt())
                << qPrintable(strictVersions[i]) << " against " << qPrintable(strictVersions[j]);
        }
    }
}

} // namespace
