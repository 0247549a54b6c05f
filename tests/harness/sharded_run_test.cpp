#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A long test executable runs as several CTest entries, one GoogleTest shard
// each. A test that starts its own executable again for one probe must find
// the probe run in its child, whichever shard the test fell in.
class ShardedRun : public testing::TestWithParam<int> {};

TEST_P(ShardedRun, AProbeChildRunsItsTestInEveryShard)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"TAVRIN_PROBE"_s);
    environment.insert(u"GTEST_TOTAL_SHARDS"_s, u"2"_s);
    environment.insert(u"GTEST_SHARD_INDEX"_s, QString::number(GetParam()));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The probe and the test that starts it, one in each shard.
    child.start(QStringLiteral(PLATFORM_TESTS), {u"--gtest_filter=Probe.LogRingChains:LogRingChainTest.*"_s});
    ASSERT_TRUE(child.waitForFinished(120'000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shards, ShardedRun, testing::Values(0, 1));

} // namespace
