/*
 * Checks the arithmetic that places children in a wrapping row and in a two-slot row, first on
 * plain sizes and rectangles, then through the layouts on real widgets. Tables of cases feed the
 * parameterised tests, so a further case is one more row in a table. Measuring takes an optional
 * proposed width, while placing takes the bounds and gives back frames. The closing test sends
 * some of the same numbers through FlowRow and PinnedRow, so a failure there alone points at the
 * widget side rather than at the sums.
 */
#include "ui/flow_row.h"
#include "ui/flow_row_geometry.h"
#include "ui/pinned_row.h"
#include "ui/pinned_row_geometry.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace {

QList<QSizeF> sizes(std::initializer_list<std::pair<double, double>> list)
{
    QList<QSizeF> result;
    for (auto [w, h] : list)
        result.append(QSizeF(w, h));
    return result;
}

// An empty proposed width means unbounded. The name becomes part of the test's name, so GoogleTest
// needs it unique within the table and made of letters, digits and underscores.
struct FlowMeasureCase {
    const char* name;
    QList<QSizeF> children;
    std::optional<double> proposed;
    QSizeF expected;
};

class FlowRowMeasure : public testing::TestWithParam<FlowMeasureCase> {};

TEST_P(FlowRowMeasure, ReportsTheSizeForAProposal)
{
    const FlowMeasureCase& c = GetParam();
    EXPECT_EQ(FlowRowGeometry::measure(8, c.children, c.proposed), c.expected);
}

// With a spacing of 8, the first two of 50, 60 and 70 take 50 + 8 + 60 = 118 of 120, the third
// would reach 196 and wraps, and two rows of 20 give a height of 20 + 8 + 20 = 48. Unbounded, the
// spacing counts after the last child too: 180 + 3 * 8 = 204. A bounded row reports the proposal
// itself as its width, even 0 or one wider than its children need.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowRowMeasure,
    testing::Values(FlowMeasureCase{"NoChildrenInAWidth", {}, 200.0, {200, 0}},
                    FlowMeasureCase{"NoChildrenUnbounded", {}, std::nullopt, {0, 0}},
                    FlowMeasureCase{"WrapsTheThirdChild", sizes({{50, 20}, {60, 20}, {70, 20}}), 120.0, {120, 48}},
                    FlowMeasureCase{"UnboundedIsOneRowWithASpacingPerChild",
                                    sizes({{50, 20}, {60, 20}, {70, 20}}),
                                    std::nullopt,
                                    {204, 20}},
                    FlowMeasureCase{"InfiniteCountsAsUnbounded",
                                    sizes({{50, 20}, {60, 20}, {70, 20}}),
                                    std::numeric_limits<double>::infinity(),
                                    {204, 20}},
                    FlowMeasureCase{"ReportsTheWholeProposedWidth", sizes({{40, 10}, {40, 10}}), 300.0, {300, 10}},
                    FlowMeasureCase{"ZeroWidthGivesEachChildARow", sizes({{40, 10}, {40, 10}}), 0.0, {0, 28}},
                    FlowMeasureCase{"ExactFitStaysOnTheRow", sizes({{50, 10}, {62, 10}}), 120.0, {120, 10}},
                    FlowMeasureCase{"TallestChildSetsTheRowHeight", sizes({{50, 20}, {50, 32}, {200, 5}}), 120.0,
                                    {120, 45}}),
    [](const testing::TestParamInfo<FlowMeasureCase>& info) { return std::string(info.param.name); });

TEST(FlowRowPlace, WrapsGreedilyAndAlignsRowsLeftAndChildrenTop)
{
    // The bounds start at (10, 5), so the second child stands at 10 + 50 + 8 = 68. The third would
    // need 196 of the 120 and goes below the taller of the first two.
    const QList<QRectF> frames =
        FlowRowGeometry::place(8, sizes({{50, 20}, {60, 32}, {70, 20}}), QRectF(10, 5, 120, 100));
    // Stops here on a wrong count, before the frames are indexed.
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0], QRectF(10, 5, 50, 20));
    EXPECT_EQ(frames[1], QRectF(68, 5, 60, 32));
    EXPECT_EQ(frames[2], QRectF(10, 5 + 32 + 8, 70, 20));
}

TEST(FlowRowPlace, AChildWiderThanTheBoundsSitsAloneAndSticksOut)
{
    // The wide child keeps its 300 in bounds of 200 instead of being shrunk, and the next row
    // starts at 10 + 8 = 18.
    const QList<QRectF> frames = FlowRowGeometry::place(8, sizes({{300, 10}, {20, 10}}), QRectF(0, 0, 200, 100));
    EXPECT_EQ(frames[0], QRectF(0, 0, 300, 10));
    EXPECT_EQ(frames[1], QRectF(0, 18, 20, 10));
}

// An empty start means that no position is asked for, which puts the second slot against the
// trailing edge.
struct PinnedCase {
    const char* name;
    double firstWidth;
    std::optional<double> start;
    double expectedX;
};

class PinnedRowPlace : public testing::TestWithParam<PinnedCase> {};

TEST_P(PinnedRowPlace, PinsTheSecondSlot)
{
    const PinnedCase& c = GetParam();
    // The second child wants a width of 150, so in a row of 600 its slot starts no further right
    // than 450. The gap of 20 after the first child sets the lower limit.
    const QList<QRectF> frames =
        PinnedRowGeometry::place(sizes({{c.firstWidth, 20}, {150, 30}}), QRectF(0, 0, 600, 40), c.start, 20);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], QRectF(0, 10, c.firstWidth, 20));
    EXPECT_EQ(frames[1].left(), c.expectedX);
    // The second slot runs to the row's end whatever width its child asked for: from 300 it gets
    // 300, from 340 it gets 260.
    EXPECT_EQ(frames[1].width(), 600 - c.expectedX);
    // Both slots are centred in the height of 40: the first at (40 - 20) / 2 = 10, the second at
    // (40 - 30) / 2 = 5.
    EXPECT_EQ(frames[1].top(), 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedRowPlace,
                         testing::Values(PinnedCase{"AtStartWhenThereIsRoom", 100, 300.0, 300},
                                         PinnedCase{"KeptInsideTheRow", 100, 500.0, 450},
                                         PinnedCase{"KeptAGapAfterTheFirst", 320, 300.0, 340},
                                         PinnedCase{"AgainstTheTrailingEdgeWithoutStart", 100, std::nullopt, 450}),
                         [](const testing::TestParamInfo<PinnedCase>& info) { return std::string(info.param.name); });

TEST(PinnedRowGeometry, MeasuresTheGapOnceAndPlacesNoThirdChild)
{
    EXPECT_EQ(PinnedRowGeometry::measure(sizes({{100, 12}, {150, 30}}), 20, std::nullopt), QSizeF(270, 30));
    EXPECT_EQ(PinnedRowGeometry::measure(sizes({{100, 12}, {150, 30}}), 20, 500.0), QSizeF(500, 30));
    // The gap is counted even with no children, though placing none yields no frames.
    EXPECT_EQ(PinnedRowGeometry::measure({}, 20, std::nullopt), QSizeF(20, 0));
    EXPECT_EQ(PinnedRowGeometry::place(sizes({{10, 10}, {10, 10}, {10, 10}}), QRectF(0, 0, 100, 10), {}, 5).size(), 2);
    EXPECT_TRUE(PinnedRowGeometry::place({}, QRectF(0, 0, 100, 10), {}, 5).isEmpty());
}

TEST(PinnedRowGeometry, ASecondSlotWithNoRoomLeftGetsNoWidth)
{
    // The gap outranks both the asked start of 40 and the row's end: the slot starts at 90 + 20 =
    // 110, past the bounds of 100, and its width stops at 0 instead of turning negative.
    const QList<QRectF> frames =
        PinnedRowGeometry::place(sizes({{90, 10}, {150, 10}}), QRectF(0, 0, 100, 10), 40.0, 20);
    EXPECT_EQ(frames[1].left(), 110);
    EXPECT_EQ(frames[1].width(), 0);
}

// The layouts hand the arithmetic's frames to real widgets.
class Fixed : public QWidget {
public:
    explicit Fixed(QSize size) : m_size(size) {}
    // A plain QWidget without a layout has an invalid size hint, so the layouts would have no size
    // to work with.
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

TEST(KitLayouts, FlowRowAndPinnedRowPlaceTheirWidgets)
{
    QWidget host;
    auto* flow = new FlowRow(8, &host);
    QList<Fixed*> chips;
    for (int width : {50, 60, 70}) {
        chips.append(new Fixed(QSize(width, 20)));
        flow->addWidget(chips.last());
    }
    EXPECT_EQ(flow->heightForWidth(120), 48);
    // Geometry is set by hand, so the host need not be shown for the chips to be placed.
    flow->setGeometry(QRect(0, 0, 120, 48));
    EXPECT_EQ(chips[2]->geometry(), QRect(0, 28, 70, 20));

    QWidget bar;
    auto* pinned = new PinnedRow(300.0, 20, &bar);
    auto* leading = new Fixed(QSize(100, 20));
    auto* trailing = new Fixed(QSize(150, 20));
    pinned->addWidget(leading);
    pinned->addWidget(trailing);
    // The hint is 100 + 20 + 150 and leaves the start of 300 out; the start tells only once the
    // row is placed.
    EXPECT_EQ(pinned->sizeHint(), QSize(270, 20));
    pinned->setGeometry(QRect(0, 0, 600, 20));
    EXPECT_EQ(trailing->geometry(), QRect(300, 0, 300, 20));
}

} // namespace
