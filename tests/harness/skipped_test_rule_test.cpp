#include "support/case_name.h"
#include "support/needs_root.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto skipMarker = "TAVRIN_SKIP_CHILD";

// Skips only in a child that the tests below start with the marker set, so a
// whole run of this executable passes it.
TEST(SkipChild, SkipsWhenAsked)
{
    if (qEnvironmentVariableIsSet(skipMarker))
        GTEST_SKIP() << "the parent asked for a skip";
}

// Skips, in such a child, as a test does that only root can run.
TEST(SkipChild, NeedsRoot)
{
    if (qEnvironmentVariableIsSet(skipMarker))
        TAVRIN_SKIP_UNLESS_ROOT("only root can do this");
}

struct SkipCase {
    std::string name;
    QString executable; // this one when empty
    QString filter;
    bool requirePeers = false;
    int exitCode = 0;
    QString verdict;
};

void PrintTo(const SkipCase& row, std::ostream* out)
{
    *out << row.name;
}

class SkippedTestRule : public testing::TestWithParam<SkipCase> {};

TEST_P(SkippedTestRule, DecidesTheRun)
{
    const SkipCase& row = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(skipMarker), u"1"_s);
    environment.remove(u"TAVRIN_PROBE"_s);
    if (row.requirePeers)
        environment.insert(u"TAVRIN_REQUIRE_PEERS"_s, u"1"_s);
    else
        environment.remove(u"TAVRIN_REQUIRE_PEERS"_s);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(row.executable.isEmpty() ? QCoreApplication::applicationFilePath() : row.executable,
                {u"--gtest_filter="_s + row.filter});
    ASSERT_TRUE(child.waitForFinished(120'000)) << row.name;
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), row.exitCode) << output.toStdString();
    EXPECT_TRUE(output.contains(row.verdict)) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SkippedTestRule,
    testing::Values(
        SkipCase{"ASkipFailsUnderCi", {}, u"SkipChild.SkipsWhenAsked"_s, true, 1,
                 u"[  FAILED  ] SkipChild.SkipsWhenAsked"_s},
        SkipCase{
            "ASkipStaysASkipOutsideCi", {}, u"SkipChild.*"_s, false, 0, u"[  SKIPPED ] SkipChild.SkipsWhenAsked"_s},
        // Root runs it; anyone else is told it needs root, and the run passes.
        SkipCase{"ATestThatNeedsRootPassesUnderCiForAnyUser", {}, u"SkipChild.NeedsRoot"_s, true, 0,
                 ::geteuid() == 0 ? u"[       OK ] SkipChild.NeedsRoot"_s : u"needs root: only root can do this"_s},
        // The real probe children, by name: renaming one without the list fails here.
        SkipCase{"TheSelfProbeChildrenMaySkipUnderCi", QStringLiteral(PLATFORM_TESTS), u"Probe.*"_s, true, 0,
                 u"[  SKIPPED ] Probe."_s}),
    CaseName());

} // namespace
