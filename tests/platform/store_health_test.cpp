#include "platform/log_ring.h"
#include "platform/store/store_health.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const StoreError diskFull(StoreError::Kind::full, QStringLiteral("database or disk is full"));

class StoreHealthTest : public testing::Test {
protected:
    void SetUp() override
    {
        LogRing::install();
        health.clear();
    }
    StoreHealth& health = StoreHealth::shared();
};

TEST_F(StoreHealthTest, AClearWhileHealthyTellsNoOne)
{
    QSignalSpy changes(&health, &StoreHealth::failureChanged);
    health.clear();
    health.clear();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(health.failure());
}

TEST_F(StoreHealthTest, EachFailureIsLoggedWithItsLabelAndTheLastOneIsKept)
{
    QSignalSpy changes(&health, &StoreHealth::failureChanged);
    health.record(diskFull, QStringLiteral("saving"));
    health.record(StoreError(StoreError::Kind::busy, QStringLiteral("database is locked")),
                  QStringLiteral("a sync's push"));
    EXPECT_EQ(changes.count(), 2);
    ASSERT_TRUE(health.failure());
    EXPECT_EQ(health.failure()->message,
              StoreError(StoreError::Kind::busy, QStringLiteral("database is locked")).message());

    QStringList refusals;
    for (const LogRing::Line& line : LogRing::lines())
        if (line.category == QStringLiteral("store") && line.message.startsWith(QStringLiteral("The store refused")))
            refusals << line.message;
    ASSERT_GE(refusals.size(), 2);
    EXPECT_EQ(refusals.last(), QStringLiteral("The store refused a sync's push: ") +
                                   StoreError(StoreError::Kind::busy, QStringLiteral("database is locked")).message());
    EXPECT_EQ(LogRing::lines().last().level, LogRing::Level::Error);

    health.clear();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_FALSE(health.failure());
}

} // namespace
