/*
 * Checks what RunCollector keeps of a Google Benchmark run by putting a tiny real benchmark
 * through it. Each test plans which repetitions fail, runs them, then asks the collector for times
 * and its failure flag; where one failed, it also looks for the error text in the captured output.
 */
#include "run_collector.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs a measurement whose repetitions fail where `fails` says, and returns
// what the collector kept of it.
class RunCollectorTest : public testing::Test {
protected:
    // The registry is global to the process: a "measure" left behind would match the next test's
    // filter and run again, past the end of its own plan.
    void TearDown() override { benchmark::ClearRegisteredBenchmarks(); }

    void run(std::vector<bool> fails, int repetitions)
    {
        benchmark::RegisterBenchmark("measure",
                                     [fails, round = 0](benchmark::State& state) mutable {
                                         // Uses up one entry per repetition, as a fixed iteration
                                         // count needs no trial calls. A plan shorter than
                                         // `repetitions` makes at() throw.
                                         const bool fail = fails.at(size_t(round++));
                                         for (auto _ : state) {
                                             if (fail)
                                                 state.SkipWithError("the peer went away");
                                         }
                                     })
            ->Iterations(1)
            ->Repetitions(repetitions);
        m_collector.SetOutputStream(&m_out);
        m_collector.SetErrorStream(&m_out);
        benchmark::RunSpecifiedBenchmarks(&m_collector, "measure");
    }

    RunCollector m_collector;
    std::ostringstream m_out;
};

TEST_F(RunCollectorTest, ASuccessfulRunGivesItsFigure)
{
    run({false}, 1);
    EXPECT_TRUE(m_collector.time("measure"));
    EXPECT_NE(RunCollector::figure(m_collector.time("measure")), "failed");
    EXPECT_FALSE(m_collector.anyFailed());
}

TEST_F(RunCollectorTest, AFailedRunGivesNoFigure)
{
    run({true}, 1);
    EXPECT_EQ(m_collector.time("measure"), std::nullopt);
    EXPECT_EQ(RunCollector::figure(m_collector.time("measure")), "failed");
    EXPECT_EQ(m_collector.ratio("measure", "measure"), std::nullopt);
    EXPECT_TRUE(m_collector.anyFailed());
    EXPECT_NE(m_out.str().find("the peer went away"), std::string::npos) << m_out.str();
}

TEST_F(RunCollectorTest, OneFailedRepetitionLeavesTheMedianOut)
{
    // Only round 1, the second repetition, fails. Four good times remain, and still no median may
    // be given.
    run({false, true, false, false, false}, 5);
    EXPECT_EQ(m_collector.time("measure", "median"), std::nullopt);
    EXPECT_TRUE(m_collector.anyFailed());
    EXPECT_NE(m_out.str().find("the peer went away"), std::string::npos) << m_out.str();
}

TEST_F(RunCollectorTest, RepetitionsThatAllWorkGiveTheirMedian)
{
    run({false, false, false}, 3);
    EXPECT_TRUE(m_collector.time("measure", "median"));
    EXPECT_FALSE(m_collector.anyFailed());
}

} // namespace
