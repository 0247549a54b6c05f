#include "relay/assembler.h"

#include <gtest/gtest.h>

using namespace MacLink;

namespace {

const QDateTime assemblyStart = QDateTime::fromMSecsSinceEpoch(1'766'000'000'000, Qt::UTC);

Envelope partOf(const QString& id, qint64 part, qint64 parts, const QString& data = QStringLiteral("abcd"))
{
    return Envelope{.id = id, .to = QStringLiteral("computer"), .from = QStringLiteral("phone"), .op = Op::save,
                    .part = part, .parts = parts, .data = data};
}

QList<qint64> partNumbers(const Message& message)
{
    QList<qint64> numbers;
    for (const Envelope& part : message)
        numbers.append(part.part);
    return numbers;
}

} // namespace

TEST(Assembler, PartsOutsideTheirMessageAreDroppedAndChangeNothing)
{
    Assembler assembler;
    assembler.add(partOf(QStringLiteral("held"), 0, 2), assemblyStart);
    for (const Envelope& bad : {partOf(QStringLiteral("m"), 0, 0), partOf(QStringLiteral("m"), 0, 2001),
                                partOf(QStringLiteral("m"), -1, 2), partOf(QStringLiteral("m"), 2, 2),
                                partOf(QStringLiteral("held"), 5, 2)}) {
        EXPECT_FALSE(assembler.add(bad, assemblyStart));
        EXPECT_EQ(assembler.size(), 4);
        EXPECT_FALSE(assembler.holds(QStringLiteral("m")));
    }
}

TEST(Assembler, AOnePartMessageComesBackAtOnceAndLeavesAHeldOneAlone)
{
    Assembler assembler;
    assembler.add(partOf(QStringLiteral("m"), 0, 2), assemblyStart);
    const auto whole = assembler.add(partOf(QStringLiteral("m"), 0, 1, QStringLiteral("xy")), assemblyStart);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->front().data, QStringLiteral("xy"));
    EXPECT_TRUE(assembler.holds(QStringLiteral("m")));
    EXPECT_EQ(assembler.size(), 4);
}

TEST(Assembler, PartsInAnyOrderCompleteSortedAndReleaseTheirSize)
{
    Assembler assembler;
    EXPECT_FALSE(assembler.add(partOf(QStringLiteral("m"), 2, 3), assemblyStart));
    EXPECT_FALSE(assembler.add(partOf(QStringLiteral("m"), 0, 3), assemblyStart));
    const auto whole = assembler.add(partOf(QStringLiteral("m"), 1, 3), assemblyStart);
    ASSERT_TRUE(whole);
    EXPECT_EQ(partNumbers(*whole), (QList<qint64>{0, 1, 2}));
    EXPECT_FALSE(assembler.holds(QStringLiteral("m")));
    EXPECT_EQ(assembler.size(), 0);
}

TEST(Assembler, TwoThousandPartsInReverseCompleteSorted)
{
    Assembler assembler;
    std::optional<Message> whole;
    for (qint64 part = Assembler::mostParts - 1; part >= 0; --part)
        whole = assembler.add(partOf(QStringLiteral("m"), part, Assembler::mostParts), assemblyStart);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->size(), Assembler::mostParts);
    EXPECT_TRUE(std::ranges::is_sorted(partNumbers(*whole)));
}

TEST(Assembler, APartSentAgainReplacesTheFirstAndCountsOnce)
{
    Assembler assembler;
    assembler.add(partOf(QStringLiteral("m"), 0, 2, QString(10, u'a')), assemblyStart);
    EXPECT_FALSE(assembler.add(partOf(QStringLiteral("m"), 0, 2, QString(4, u'b')), assemblyStart));
    EXPECT_EQ(assembler.size(), 4);
    const auto whole = assembler.add(partOf(QStringLiteral("m"), 1, 2), assemblyStart);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->front().data, QString(4, u'b'));
}

TEST(Assembler, AMessageOlderThanTwoMinutesIsSweptByTheNextMultiPartAdd)
{
    Assembler assembler;
    assembler.add(partOf(QStringLiteral("old"), 0, 3), assemblyStart);
    assembler.add(partOf(QStringLiteral("old"), 1, 3), assemblyStart);
    // Exactly two minutes on, it is still held.
    assembler.add(partOf(QStringLiteral("other"), 0, 2), assemblyStart.addSecs(120));
    EXPECT_TRUE(assembler.holds(QStringLiteral("old")));
    // Its own late part starts it over with that part alone.
    EXPECT_FALSE(assembler.add(partOf(QStringLiteral("old"), 2, 3), assemblyStart.addSecs(121)));
    EXPECT_TRUE(assembler.holds(QStringLiteral("old")));
    EXPECT_EQ(assembler.size(), 8);
}

TEST(Assembler, HeldTextOverTheBoundEvictsTheOldestMessageEvenTheOneAddedTo)
{
    const qsizetype half = Assembler::mostHeld / 2;
    const QString big(half, u'a');
    Assembler assembler;
    assembler.add(partOf(QStringLiteral("first"), 0, 2, big), assemblyStart);
    assembler.add(partOf(QStringLiteral("second"), 0, 2, big), assemblyStart.addSecs(1));
    EXPECT_EQ(assembler.size(), Assembler::mostHeld);
    // One more character goes over: the oldest message goes, and this part with it.
    EXPECT_FALSE(assembler.add(partOf(QStringLiteral("first"), 1, 2, QStringLiteral("x")), assemblyStart.addSecs(2)));
    EXPECT_FALSE(assembler.holds(QStringLiteral("first")));
    EXPECT_TRUE(assembler.holds(QStringLiteral("second")));
    EXPECT_EQ(assembler.size(), half);
}
