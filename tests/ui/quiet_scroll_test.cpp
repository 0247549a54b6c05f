/*
 * Checks overlay scrolling in three layers: the plain arithmetic of ScrollGeometry, the
 * ScrollProbe that measures a live scroll area and signals changes, and the QuietScroll widget,
 * whose thumb wakes and can be dragged. The arithmetic tests need no widgets and carry the exact
 * numbers; the widget tests check that such results reach a real scroll bar. Those tests show the
 * widget first and run the event loop after layout changes, because sizes settle there, while a
 * new scroll bar value is acted on at once.
 */
#include "ui/quiet_scroll.h"
#include "ui/scroll_probe.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the table: a geometry given as viewport height, content height and offset, and the
// thumb expected from it.
struct ThumbCase {
    const char* name;
    ScrollGeometry geometry;
    bool shown;
    double length;
    double top;
};

class ThumbPosition : public testing::TestWithParam<ThumbCase> {};

TEST_P(ThumbPosition, FollowsTheGeometry)
{
    const ThumbCase& c = GetParam();
    EXPECT_EQ(c.geometry.showsThumb(), c.shown);
    // Length and top are compared for a shown thumb only, so the zeros in the rows without one are
    // never checked.
    if (c.shown) {
        EXPECT_DOUBLE_EQ(c.geometry.thumbLength(), c.length);
        EXPECT_DOUBLE_EQ(c.geometry.thumbTop(), c.top);
    }
}

// The numbers follow from a viewport of 200 over content of 400: the thumb is 200 * 200 / 400 =
// 100 long, and with 4 pixels kept free at both ends it can travel 200 - 100 - 2 * 4 = 92. An
// offset of 100 is half of the scroll range of 200, so the top lies at 4 + 46 = 50. Row names
// become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbPosition,
    testing::Values(ThumbCase{"AtTheTop", {200, 400, 0}, true, 100, 4},
                    ThumbCase{"HalfWay", {200, 400, 100}, true, 100, 4 + 92 * 0.5},
                    ThumbCase{"AtTheBottom", {200, 400, 200}, true, 100, 4 + 92},
                    ThumbCase{"OverscrollPastTheTopStaysAtTheTop", {200, 400, -30}, true, 100, 4},
                    ThumbCase{"OverscrollPastTheBottomStaysAtTheBottom", {200, 400, 260}, true, 100, 96},
                    ThumbCase{"AnOffsetThatIsNotANumberCountsAsTheTop",
                              {200, 400, std::numeric_limits<double>::quiet_NaN()},
                              true,
                              100,
                              4},
                    ThumbCase{"VeryLongContentKeepsTheThumb24Long", {200, 100000, 0}, true, 24, 4},
                    ThumbCase{"ContentOnePixelTallerHasNoThumb", {200, 201, 0}, false, 0, 0},
                    ThumbCase{"NoViewportHasNoThumb", {0, 400, 0}, false, 0, 0}),
    [](const testing::TestParamInfo<ThumbCase>& info) { return std::string(info.param.name); });

TEST(ScrollDrag, APressOnTheThumbKeepsTheOffsetAndAPressBesideItJumps)
{
    const ScrollGeometry geometry{200, 400, 0};
    // The thumb spans 4 to 104.
    EXPECT_EQ(geometry.dragAnchor(50), (ScrollGeometry::DragAnchor{50, 0}));
    EXPECT_EQ(geometry.draggedOffset(*geometry.dragAnchor(50), 50), 0);
    // Below the thumb: the thumb's middle comes under the pointer.
    const auto jump = geometry.dragAnchor(130);
    ASSERT_TRUE(jump);
    // Take half the thumb (50) and the free end (4) from 130 and 76 of the 92 pixels of travel
    // remain, which is an offset of about 165.2.
    EXPECT_DOUBLE_EQ(jump->offset, (130 - 50 - 4) / 92.0 * 200);
    // Near the end of the content it goes only as far as the content allows.
    EXPECT_EQ(geometry.dragAnchor(199)->offset, 200);
    // Dragging moves the content by the range per travel, kept inside it.
    EXPECT_DOUBLE_EQ(geometry.draggedOffset({50, 0}, 50 + 46), 100);
    // Far beyond either end the offset stops at the range's limits, 200 and 0.
    EXPECT_EQ(geometry.draggedOffset({50, 0}, 500), 200);
    EXPECT_EQ(geometry.draggedOffset({50, 0}, -500), 0);
    // Without a thumb there is no anchor at all. The outer parentheses keep the commas in the
    // braces from splitting the macro's argument.
    EXPECT_FALSE((ScrollGeometry{200, 201, 0}.dragAnchor(50)));
}

// A scroll area with content of a given height, shown so sizes are real.
struct Scrolled {
    // The area is 100 high, so a larger content height gives it something to scroll.
    explicit Scrolled(int contentHeight)
    {
        area.resize(200, 100);
        content = new QWidget;
        content->setMinimumHeight(contentHeight);
        area.setWidget(content);
        // The content is stretched to the viewport but not below its minimum height, which is what
        // creates the scroll range.
        area.setWidgetResizable(true);
        area.show();
        QCoreApplication::processEvents();
    }
    QScrollArea area;
    // Owned by the area since setWidget, so it is valid as long as the area is.
    QWidget* content;
};

TEST(ScrollProbe, OutsideAScrollViewItDoesNothing)
{
    QWidget loose;
    auto* child = new QWidget(&loose);
    ScrollHandle handle;
    ScrollProbe probe(&handle);
    QSignalSpy reports(&probe, &ScrollProbe::changed);
    probe.attach(child);
    // Measuring after an attach that found no scroll area must be harmless too.
    probe.measure();
    EXPECT_EQ(reports.size(), 0);
    EXPECT_FALSE(handle.scroll);
}

TEST(ScrollProbe, ReportsRealChangesOnceAndNothingAfterDetaching)
{
    Scrolled scrolled(400);
    ScrollHandle handle;
    ScrollProbe probe(&handle);
    // The spy has to be connected before attaching, because attach itself sends the first report.
    QSignalSpy reports(&probe, &ScrollProbe::changed);
    probe.attach(scrolled.area.viewport());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(handle.scroll, &scrolled.area);
    // The native bar is hidden but still holds the offset, which is why the test scrolls through
    // it.
    EXPECT_EQ(scrolled.area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const auto first = reports[0][0].value<ScrollGeometry>();
    EXPECT_EQ(first.content, 400);
    EXPECT_EQ(first.offset, 0);

    // Attaching again installs no second set of observers.
    probe.attach(scrolled.area.viewport());
    scrolled.area.verticalScrollBar()->setValue(1);
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1][0].value<ScrollGeometry>().offset, 1);

    // A resize that changes neither the heights nor the offset says nothing.
    scrolled.area.resize(250, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.size(), 2);

    // Both the offset and the content height change after this, and the event loop runs once more
    // so that a late report would be counted.
    probe.detach();
    scrolled.area.verticalScrollBar()->setValue(20);
    scrolled.content->setMinimumHeight(900);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.size(), 2);
}

TEST(ScrollProbe, AFirstMeasureOfNothingReportsNothing)
{
    QScrollArea empty;
    // A frame would take its border from the viewport; without one, a height of 0 and no content
    // measure the same as a default geometry, so there is no change to report.
    empty.setFrameShape(QFrame::NoFrame);
    empty.resize(100, 0);
    empty.show();
    QCoreApplication::processEvents();
    ScrollProbe probe;
    QSignalSpy reports(&probe, &ScrollProbe::changed);
    probe.attach(empty.viewport());
    EXPECT_EQ(probe.last(), ScrollGeometry{});
    EXPECT_EQ(reports.size(), 0);
}

// The same setup as Scrolled, around a QuietScroll, which takes its content through setContent.
struct Quiet {
    explicit Quiet(int contentHeight)
    {
        scroll.resize(200, 100);
        content = new QWidget;
        content->setMinimumHeight(contentHeight);
        scroll.setContent(content);
        scroll.show();
        QCoreApplication::processEvents();
    }
    QuietScroll scroll;
    QWidget* content;
};

TEST(QuietScroll, OnlyScrollingWakesTheThumbAndItDimsAfterTheLastScroll)
{
    Quiet quiet(400);
    EXPECT_FALSE(quiet.scroll.isActive());
    EXPECT_EQ(quiet.scroll.scrollGeometry().content, 400);

    // Growing content and resizing keep the offset: still at rest.
    quiet.content->setMinimumHeight(600);
    quiet.scroll.resize(220, 120);
    QCoreApplication::processEvents();
    EXPECT_FALSE(quiet.scroll.isActive());

    quiet.scroll.verticalScrollBar()->setValue(30);
    EXPECT_TRUE(quiet.scroll.isActive());
    // The wait runs the event loop, which the dimming needs, and ends as soon as the thumb is at
    // rest; 5000 ms is only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !quiet.scroll.isActive(); }, 5000));
}

TEST(QuietScroll, DraggingTheMarkTrackScrollsTheContent)
{
    Quiet quiet(400);
    quiet.scroll.setMarks(QList<ScrollMark>{{10, 20, Qt::green}, {300, 300, Qt::red}});
    QCoreApplication::processEvents();
    const ScrollGeometry geometry = quiet.scroll.scrollGeometry();
    ASSERT_TRUE(geometry.showsThumb());
    QScrollBar* bar = quiet.scroll.verticalScrollBar();

    // A press on the thumb followed by no movement leaves the content.
    const double onThumb = geometry.thumbTop() + 2;
    // The first argument is where the press began, the second where the pointer is now.
    quiet.scroll.drag(onThumb, onThumb);
    quiet.scroll.endDrag();
    EXPECT_EQ(bar->value(), 0);

    // A press below the thumb jumps, and the drag goes on from there.
    const double below = geometry.thumbTop() + geometry.thumbLength() + 10;
    quiet.scroll.drag(below, below);
    const int jumped = bar->value();
    EXPECT_GT(jumped, 0);
    quiet.scroll.drag(below, below + 1000);
    EXPECT_EQ(bar->value(), bar->maximum());
    quiet.scroll.endDrag();
}

TEST(QuietScroll, WithMarksTheContentMakesRoomForTheTrackEvenWhenEmpty)
{
    Quiet quiet(400);
    const int plainWidth = quiet.scroll.viewport()->width();
    // An empty list still counts as having marks and keeps the 14 pixel track; only nullopt takes
    // it away.
    quiet.scroll.setMarks(QList<ScrollMark>{});
    QCoreApplication::processEvents();
    EXPECT_EQ(quiet.scroll.viewport()->width(), plainWidth - 14);
    quiet.scroll.setMarks(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(quiet.scroll.viewport()->width(), plainWidth);
}

TEST(QuietScroll, ShortContentCannotBeDragged)
{
    Quiet quiet(50);
    quiet.scroll.setMarks(QList<ScrollMark>{});
    QCoreApplication::processEvents();
    EXPECT_FALSE(quiet.scroll.scrollGeometry().showsThumb());
    // With a thumb this press could make the content jump; without one it has to be ignored.
    quiet.scroll.drag(80, 80);
    EXPECT_EQ(quiet.scroll.verticalScrollBar()->value(), 0);
}

} // namespace
