/*
 * Checks the segmented controls built from enums, and the application-wide Ctrl+= key. Two small
 * enums with their raw texts stand in for an application's own, and the factories turn their cases
 * into segments in table order. A click or key press reports a case to the caller's callback,
 * while the selection changes only when the caller shows a new case. The ring under the keyboard
 * is a third state, apart from both.
 */
#include "ui/navigation_controls.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

enum class Pane { board, list, week };

// The specialisation must stand in the template's own namespace and before its first use, hence
// outside the unnamed namespace below. The order of the cases sets the segment indexes: board 0,
// list 1, week 2.
template <> struct RawTexts<Pane> {
    static constexpr auto cases = std::to_array<RawTextCase<Pane>>({
        {Pane::board, "board"},
        {Pane::list, "list"},
        {Pane::week, "week"},
    });
};

enum class Section { planning, code, dashboard };

template <> struct RawTexts<Section> {
    static constexpr auto cases = std::to_array<RawTextCase<Section>>({
        {Section::planning, "planning"},
        {Section::code, "code"},
        {Section::dashboard, "dashboard"},
    });
};

// The section toggle takes its labels from here: planning becomes PLANNING, while dashboard is
// shown as STACK. It shares the enum's namespace, so a template can find it through its argument.
QString label(Section section)
{
    return section == Section::dashboard ? QStringLiteral("STACK") : rawText(section).toUpper();
}

namespace {

// Segment rectangles have fractional coordinates, but a click needs whole pixels, so the point is
// rounded.
void clickAt(QWidget& widget, QPointF point)
{
    QTest::mouseClick(&widget, Qt::LeftButton, {}, point.toPoint());
}

TEST(CaseToggle, ShowsEveryCaseInCapitalsAndWritesTheClickedOne)
{
    QList<Pane> written;
    // With no parent given, nothing else would delete the track, so the test owns it.
    std::unique_ptr<SegmentTrack> track(
        NavigationControls::makeCaseToggle<Pane>(Pane::list, [&](Pane pane) { written.append(pane); }, nullptr));
    // No layout sizes the track here, so it takes its own hint before its rectangles are read.
    track->resize(track->sizeHint());
    const QList<SegmentTrack::Segment> segments = track->segments();
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].label, "BOARD");
    EXPECT_EQ(segments[2].label, "WEEK");
    EXPECT_FALSE(segments[1].badge);
    EXPECT_EQ(track->selectedIndex(), 1);

    const QList<QRectF> rects = track->segmentRects();
    // Three segments two apart inside a three-pixel margin.
    EXPECT_EQ(rects[0].left(), 3);
    // For QRectF the right edge is left plus width, without the one-pixel shortfall of QRect, so
    // the gap is exactly 2.
    EXPECT_EQ(rects[1].left(), rects[0].right() + 2);
    // The margin beside a label still selects it, and the selected one writes again.
    clickAt(*track, QPointF(rects[2].left() + 2, rects[2].center().y()));
    clickAt(*track, rects[1].center());
    EXPECT_EQ(written, (QList<Pane>{Pane::week, Pane::list}));
    // The toggle shows what the caller holds, not what was clicked.
    EXPECT_EQ(track->selectedIndex(), 1);
    NavigationControls::showCase(*track, Pane::week);
    EXPECT_EQ(track->selectedIndex(), 2);
}

// Tab reaches a segmented row with the keyboard on its selected segment; the
// arrows move the kit's ring along the segments and stop at the ends, Space or
// Return reports the segment under it, and a click moves the ring there too.
TEST(SegmentTrack, TheKeyboardMovesTheRingAlongTheSegmentsAndChoosesOne)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    QList<Pane> written;
    SegmentTrack* track =
        NavigationControls::makeCaseToggle<Pane>(Pane::list, [&](Pane pane) { written.append(pane); }, &window);
    // There is no layout in the window, so the track is moved down clear of the field by hand.
    track->move(0, 40);
    track->resize(track->sizeHint());
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only in an active window, so the rest can't be judged without
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    EXPECT_EQ(track->focusRing(), nullptr);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(track->hasFocus());
    // Where the ring stands: three pixels around the segment, within the window.
    const auto ringOver = [track] {
        // Without a ring this gives an empty rectangle, so a missing ring fails a comparison
        // instead of crashing.
        const QWidget* ring = track->focusRing();
        return ring ? ring->geometry() : QRect();
    };
    const QList<QRectF> rects = track->segmentRects();
    // The ring's geometry is in the window's coordinates, so the segment is shifted by the track's
    // position. The first segment starts at 3, so its ring starts at 3 - 3 = 0; whatever would
    // pass the window's edge is cut off.
    const auto around = [&](int segment) {
        return rects[segment].toAlignedRect().translated(track->pos()).adjusted(-3, -3, 3, 3).intersected(window.rect());
    };
    EXPECT_EQ(track->keyedSegment(), 1);
    EXPECT_EQ(ringOver(), around(1));

    // Each row holds the segment expected after its key and everything written so far, not just
    // what that key adds. From segment 1, Right goes to 2 and stays there; Space then reports week
    // without moving the ring. Three presses of Left give 1, 0 and 0, and Return adds board.
    const struct {
        Qt::Key key;
        int keyed;
        QList<Pane> written;
    } steps[] = {
        {Qt::Key_Right, 2, {}},
        {Qt::Key_Right, 2, {}},
        {Qt::Key_Space, 2, {Pane::week}},
        {Qt::Key_Left, 1, {Pane::week}},
        {Qt::Key_Left, 0, {Pane::week}},
        {Qt::Key_Left, 0, {Pane::week}},
        {Qt::Key_Return, 0, {Pane::week, Pane::board}},
    };
    for (const auto& step : steps) {
        QTest::keyClick(track, step.key);
        EXPECT_EQ(track->keyedSegment(), step.keyed);
        EXPECT_EQ(ringOver(), around(step.keyed));
        EXPECT_EQ(written, step.written);
    }
    clickAt(*track, rects[2].center());
    EXPECT_EQ(ringOver(), around(2));
    field->setFocus();
    EXPECT_EQ(track->focusRing(), nullptr);
}

TEST(SegmentTrack, ABadgeWidensOnlyItsSegment)
{
    SegmentTrack track;
    track.setSegments({{QStringLiteral("ONE"), std::nullopt}, {QStringLiteral("TWO"), std::nullopt}});
    track.resize(track.sizeHint());
    const QList<QRectF> plain = track.segmentRects();
    track.setSegments({{QStringLiteral("ONE"), std::nullopt}, {QStringLiteral("TWO"), QStringLiteral("12")}});
    // The hint has changed with the badge, so the track is sized again before its rectangles are
    // compared.
    track.resize(track.sizeHint());
    const QList<QRectF> badged = track.segmentRects();
    EXPECT_EQ(badged[0], plain[0]);
    EXPECT_GT(badged[1].width(), plain[1].width() + 6);
}

TEST(SectionToggle, MarkedSectionsSayAnAgentIsWaiting)
{
    // Only code is marked, so its tooltip alone gains the words about a waiting agent.
    std::vector<Section> written;
    std::unique_ptr<SectionToggle> toggle(NavigationControls::makeSectionToggle<Section>(
        Section::planning, {Section::code}, [&](Section s) { written.push_back(s); }, nullptr));
    EXPECT_EQ(toggle->labels(), (QStringList{"PLANNING", "CODE", "STACK"}));
    EXPECT_EQ(toggle->toolTipFor(1), "What was written, beside what it was — an agent is waiting on you");
    EXPECT_EQ(toggle->toolTipFor(0), "What you are making, and what comes next");
    EXPECT_EQ(toggle->toolTipFor(2), "What it is built on, and how far behind");

    toggle->resize(toggle->sizeHint());
    clickAt(*toggle, toggle->segmentRects()[2].center());
    EXPECT_EQ(written, std::vector<Section>{Section::dashboard});
    // Showing a section passes the marks along with the selection: the empty list clears the one
    // on code, and its tooltip loses the ending.
    NavigationControls::showSection(*toggle, Section::dashboard, QList<Section>{});
    EXPECT_EQ(toggle->selectedIndex(), 2);
    EXPECT_EQ(toggle->toolTipFor(1), "What was written, beside what it was");
}

TEST(CommandEquals, RunsOncePerPressOnlyForCtrlEqualsAndIsInstalledOnce)
{
    int bigger = 0;
    int other = 0;
    // Both handlers are offered, but only the first takes effect, so a press raises bigger and
    // leaves other at 0.
    NavigationControls::monitorCommandEquals([&] { ++bigger; });
    NavigationControls::monitorCommandEquals([&] { ++other; });

    QLineEdit field;
    field.show();
    field.setFocus();
    // A key click is a press and a release, yet it must count once.
    QTest::keyClick(&field, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(bigger, 1);
    EXPECT_EQ(other, 0);

    // Ctrl has to be the only modifier: with Shift or Alt added, the count stays at 1.
    QTest::keyClick(&field, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&field, Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(bigger, 1);

    // Those pass on to the field like any other key; a plain "=" is typed.
    field.clear();
    QTest::keyClicks(&field, QStringLiteral("a=b"));
    EXPECT_EQ(field.text(), "a=b");
    EXPECT_EQ(bigger, 1);
}

} // namespace
