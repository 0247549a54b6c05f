#include "terminal/terminal.h"
#include "terminal/terminal_environment.h"
#include "terminalview/terminal_find_bar.h"
#include "terminalview/terminal_view.h"

#include "support/case_name.h"
#include "support/render_screens.h"
#include "support/wait_until.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A view over a terminal whose program is the test: what the program would
// read is kept, and what it writes is fed in directly.
class TerminalViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_terminal.screen().setOutput([this](QByteArrayView bytes) { m_sent += bytes.toByteArray(); });
        m_view.resize(800, 480);
        m_view.show();
    }

    void wheel(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint at = {2, 2})
    {
        QWheelEvent event(at, m_view.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(&m_view, &event);
    }

    QPoint cellCentre(int column, int row) const
    {
        const QSizeF cell = m_view.cellSize();
        return QPoint(int((column + 0.5) * cell.width()), int((row + 0.5) * cell.height()));
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&m_view, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, m_view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_view, &move);
        QTest::mouseRelease(&m_view, Qt::LeftButton, {}, to);
    }

    // The text the view shows in a row of its own.
    QString shownLine(int row) const { return m_terminal.screen().lineText(row - m_view.scrolledBack()); }

    void writeLines(int from, int to)
    {
        for (int i = from; i < to; ++i)
            m_terminal.screen().write("line " + QByteArray::number(i) + "\r\n");
    }

    Terminal m_terminal;
    TerminalView m_view{&m_terminal};
    QByteArray m_sent;
};

struct WheelCase {
    const char* name;
    QByteArray modes;
    QPoint angle;
    Qt::KeyboardModifiers modifiers;
    QByteArray sent;
};

const WheelCase wheelCases[] = {
    {"plainPromptScrollsBack", "", {0, 120}, Qt::NoModifier, ""},
    {"alternateScreenSendsCursorUp", "\x1b[?1049h", {0, 120}, Qt::NoModifier, "\x1b[A"},
    {"applicationCursorKeys", "\x1b[?1049h\x1b[?1h", {0, -120}, Qt::NoModifier, "\x1bOB"},
    {"mouseReportsWheelUp", "\x1b[?1000h", {0, 120}, Qt::NoModifier, "\x1b[M`!!"},
    {"shiftAddsFour", "\x1b[?1000h", {0, 120}, Qt::ShiftModifier, "\x1b[Md!!"},
    {"sgrReportsWheelDown", "\x1b[?1000h\x1b[?1006h", {0, -120}, Qt::NoModifier, "\x1b[<65;1;1M"},
    {"sidewaysPassesOn", "\x1b[?1049h", {120, 0}, Qt::NoModifier, ""},
    {"aLongThrowSendsTwelve", "\x1b[?1049h", {0, -120 * 40}, Qt::NoModifier, QByteArray("\x1b[B").repeated(12)},
};

class TerminalViewWheel : public TerminalViewTest, public testing::WithParamInterface<WheelCase> {};

TEST_P(TerminalViewWheel, GoesToAFullScreenProgramAsItAskedForIt)
{
    m_terminal.screen().write(GetParam().modes);
    wheel(GetParam().angle, GetParam().modifiers);
    EXPECT_EQ(m_sent, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Modes, TerminalViewWheel, testing::ValuesIn(wheelCases), CaseName{});

// Counts the paints of one widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A flood is painted a frame at a time, and its last slice once it stops.
TEST_F(TerminalViewTest, AFloodIsPaintedToItsLastLine)
{
    const PaintCount count(m_view);
    int slices = 0;
    while (count.paints < 3) {
        writeLines(slices * 10, slices * 10 + 10);
        ++slices;
        QCoreApplication::processEvents();
    }
    const int painted = count.paints;
    writeLines(slices * 10, slices * 10 + 10);
    ASSERT_TRUE(waitUntil([&] { return count.paints > painted; }));
    EXPECT_EQ(shownLine(m_terminal.screen().rows() - 2), u"line %1"_qs.arg(slices * 10 + 9));
}

TEST_F(TerminalViewTest, TheWheelScrollsTheScrollbackAtAPrompt)
{
    for (int i = 0; i < 100; ++i)
        m_terminal.screen().write("line " + QByteArray::number(i) + "\r\n");
    wheel({0, 120});
    EXPECT_EQ(m_view.scrolledBack(), 3);
    QTest::keyClick(&m_view, Qt::Key_A);
    EXPECT_EQ(m_view.scrolledBack(), 0);
    EXPECT_EQ(m_sent, "a");
}

TEST_F(TerminalViewTest, ADragSelectsAndCopiesAcrossLines)
{
    m_terminal.screen().write("first line\r\nsecond line");
    drag(cellCentre(6, 0), cellCentre(5, 1));
    EXPECT_EQ(m_view.selectedText(), QStringLiteral("line\nsecond"));
    // Mouse reports do not select; Shift takes the mouse back for selecting.
    m_terminal.screen().write("\x1b[?1000h");
    m_sent.clear();
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, cellCentre(0, 0));
    EXPECT_EQ(m_sent, QByteArray("\x1b[M !!\x1b[M#!!"));
}

struct SelectionCase {
    const char* name;
    QByteArray output;
    // The selection's text afterwards: empty once it was let go.
    QString selected;
};

const SelectionCase selectionCases[] = {
    {"outputBelowKeepsIt", "\r\nthird line", QStringLiteral("line\nsecond")},
    {"linesScrolledUpTakeItAlong", QByteArray("\r\n").repeated(40), QStringLiteral("line\nsecond")},
    {"writtenOverLetsItGo", "\x1b[1;7HLINE", QString()},
    {"scrolledThroughARegionLetsItGo", "\x1b[2;4r\x1b[4;1H\n\x1b[r", QString()},
    {"clearedLetsItGo", "\x1b[2J", QString()},
};

class TerminalViewSelection : public TerminalViewTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(TerminalViewSelection, HoldsOnlyWhileItsTextStays)
{
    m_terminal.screen().write("first line\r\nsecond line");
    drag(cellCentre(6, 0), cellCentre(5, 1));
    ASSERT_EQ(m_view.selectedText(), QStringLiteral("line\nsecond"));
    m_terminal.screen().write(GetParam().output);
    EXPECT_EQ(m_view.selectedText(), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Output, TerminalViewSelection, testing::ValuesIn(selectionCases), CaseName{});

TEST_F(TerminalViewTest, OutputHoldsAViewScrolledBackStillAndTheMarkTakesItDown)
{
    writeLines(0, 100);
    EXPECT_TRUE(m_view.moreBelowMark().isEmpty());
    wheel({0, 120});
    ASSERT_EQ(m_view.scrolledBack(), 3);
    const QString top = shownLine(0);
    writeLines(100, 110);
    EXPECT_EQ(shownLine(0), top);
    EXPECT_EQ(m_view.scrolledBack(), 13);
    const QRectF mark = m_view.moreBelowMark();
    ASSERT_FALSE(mark.isEmpty());
    EXPECT_TRUE(m_view.rect().contains(mark.toRect()));
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, mark.center().toPoint());
    EXPECT_EQ(m_view.scrolledBack(), 0);
    EXPECT_TRUE(m_view.moreBelowMark().isEmpty());
    // At the bottom the view follows the output again.
    writeLines(110, 112);
    EXPECT_EQ(shownLine(m_terminal.screen().cursor().y() - 1), QStringLiteral("line 111"));
    // Shift+End goes down too, and the program does not see it.
    wheel({0, 120});
    ASSERT_GT(m_view.scrolledBack(), 0);
    QTest::keyClick(&m_view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(m_view.scrolledBack(), 0);
    EXPECT_EQ(m_sent, QByteArray());
}

TEST_F(TerminalViewTest, AViewScrolledBackAsFarAsItGoesStaysAtTheTop)
{
    TerminalScreen& screen = m_terminal.screen();
    writeLines(0, TerminalScreen::defaultScrollback + 100);
    for (int page = 0; page < TerminalScreen::defaultScrollback && m_view.scrolledBack() < screen.scrollbackSize(); ++page)
        QTest::keyClick(&m_view, Qt::Key_PageUp, Qt::ShiftModifier);
    ASSERT_EQ(m_view.scrolledBack(), screen.scrollbackSize());
    writeLines(0, 50);
    EXPECT_EQ(m_view.scrolledBack(), screen.scrollbackSize());
}

TEST_F(TerminalViewTest, TheMarkOfMoreBelowInEveryLook)
{
    writeLines(0, 40);
    // Wide, newer and combined characters keep the columns after them in line.
    for (int i = 0; i < 4; ++i)
        m_terminal.screen().write("\xe4\xb8\xad\xe6\x96\x87|\xf0\x9f\xa5\xba|\xf0\x9f\xa7\x81|e\xe1\xaa\xb0|\xe2\x86\x92|end\r\n");
    writeLines(40, 60);
    wheel({0, 240});
    renderScreens(m_view, QStringLiteral("terminal"), QStringLiteral("more-below"));
    EXPECT_FALSE(m_view.moreBelowMark().isEmpty());
}

TEST_F(TerminalViewTest, KeysReachTheProgramAsATerminalSendsThem)
{
    QTest::keyClick(&m_view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&m_view, Qt::Key_Up);
    QTest::keyClick(&m_view, Qt::Key_B, Qt::AltModifier);
    QTest::keyClick(&m_view, Qt::Key_Tab);
    QTest::keyClick(&m_view, Qt::Key_Backspace);
    EXPECT_EQ(m_sent, QByteArray("\x03\x1b[A\x1b" "b\t\x7f"));
}

// Shift+Insert and a middle click paste the selection, as X11 terminals do
// (nothing where the platform keeps none); the clipboard stays for
// Ctrl+Shift+V.
TEST_F(TerminalViewTest, ShiftInsertAndAMiddleClickPasteTheSelection)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selects = clipboard->supportsSelection();
    clipboard->setText(QStringLiteral("selected"), QClipboard::Selection);
    clipboard->setText(QStringLiteral("copied"), QClipboard::Clipboard);
    QTest::keyClick(&m_view, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(&m_view, Qt::MiddleButton, {}, cellCentre(1, 1));
    QTest::keyClick(&m_view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_sent, QByteArray(selects ? "selectedselectedcopied" : "copied"));
}

// A paste sends its line breaks as carriage returns, as xterm does, so a
// shell or an editor reads each as Return; between the bracketed-paste
// marks too. A prompt typed for an agent keeps its line feeds.
TEST_F(TerminalViewTest, APasteSendsCarriageReturnsAndAPromptLineFeeds)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo\r\nthree"), QClipboard::Clipboard);
    const auto pasted = [&](const QByteArray& modes, const std::function<void()>& paste) {
        m_terminal.screen().write(modes);
        m_sent.clear();
        paste();
        return m_sent;
    };
    const auto keys = [&] { QTest::keyClick(&m_view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); };
    const auto prompt = [&] { m_terminal.type(QStringLiteral("one\ntwo\r\nthree"), Terminal::Lines::kept); };
    EXPECT_EQ(pasted("\x1b[?2004l", keys), QByteArray("one\rtwo\rthree"));
    EXPECT_EQ(pasted("\x1b[?2004h", keys), QByteArray("\x1b[200~one\rtwo\rthree\x1b[201~"));
    EXPECT_EQ(pasted("\x1b[?2004h", prompt), QByteArray("\x1b[200~one\ntwo\nthree\x1b[201~"));
}

// Ctrl+Shift+F in the terminal, the app's Find with Shift as every app key
// there, opens the find bar, before the app's shortcut of the same keys;
// typing finds in the scrollback and shows the newest match, Enter steps up
// to older ones and scrolls them into view, Shift+Enter back down, and
// Escape closes the bar and gives the terminal the keys again. All through
// the window, as a person types.
TEST_F(TerminalViewTest, FindsInTheScrollbackFromTheKeyboard)
{
    writeLines(0, 200);
    m_terminal.screen().write("needle at the bottom\r\n$ ");
    int appShortcut = 0;
    QShortcut searchEveryFile(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), &m_view);
    searchEveryFile.setContext(Qt::ApplicationShortcut);
    QObject::connect(&searchEveryFile, &QShortcut::activated, [&appShortcut] { ++appShortcut; });
    m_view.activateWindow();
    m_view.setFocus();
    ASSERT_TRUE(waitUntil([&] { return m_view.hasFocus(); }));
    QWindow* window = m_view.windowHandle();
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    TerminalFindBar* bar = m_view.findBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->field().hasFocus());
    EXPECT_EQ(appShortcut, 0);
    EXPECT_EQ(m_sent, QByteArray());
    for (const char typed : QByteArrayView("line 1"))
        QTest::keyClick(window, typed);
    // "line 1", "line 10" … "line 199": 111 matches, the newest shown.
    EXPECT_EQ(bar->count(), QStringLiteral("111 of 111"));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(bar->count(), QStringLiteral("110 of 111"));
    for (int step = 0; step < 109; ++step)
        QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(bar->count(), QStringLiteral("1 of 111"));
    EXPECT_GT(m_view.scrolledBack(), 150);
    EXPECT_NE(QStringList({shownLine(0), shownLine(m_terminal.screen().rows() / 2)}).join(u'|').indexOf(u"line 1"), -1);
    QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar->count(), QStringLiteral("2 of 111"));
    renderScreens(m_view, QStringLiteral("terminal"), QStringLiteral("find"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(m_view.hasFocus());
    EXPECT_EQ(m_sent, QByteArray());
}

// Keys whose bytes xterm spells its own way reach the program so, typed
// through the window: the back tab with Alt, and the keypad's Enter with
// Control in application mode.
TEST_F(TerminalViewTest, SendsXtermsBytesForModifiedBackTabAndKeypadEnter)
{
    m_terminal.screen().write("\x1b=");
    m_view.activateWindow();
    m_view.setFocus();
    ASSERT_TRUE(waitUntil([&] { return m_view.hasFocus(); }));
    QWindow* window = m_view.windowHandle();
    QTest::keyClick(window, Qt::Key_Backtab, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(m_sent, QByteArray("\x1b[Z\x1bO5M"));
}

// The find bar follows the screen while it is open: a match the margin
// wrapped is washed on both rows; output with more matches, a resize and
// `clear` each bring the count and the boxes up to date, without a step.
TEST_F(TerminalViewTest, TheFindBarFollowsTheScreen)
{
    TerminalScreen& screen = m_terminal.screen();
    const int columns = screen.columns();
    // Below the bar, which sits over the top rows.
    const int top = 6;
    screen.write(QByteArray(top, '\n') + QByteArray(columns - 2, '0') + "NEEDLE\r\n$ ");
    m_view.activateWindow();
    m_view.setFocus();
    ASSERT_TRUE(waitUntil([&] { return m_view.hasFocus(); }));
    QWindow* window = m_view.windowHandle();
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    for (const char typed : QByteArrayView("needle"))
        QTest::keyClick(window, typed);
    TerminalFindBar* bar = m_view.findBar();
    EXPECT_EQ(bar->count(), QStringLiteral("1 of 1"));
    // Whether the cell's top left corner, where no letter reaches, is washed.
    const auto washed = [&](int column, int row) {
        const QSizeF cell = m_view.cellSize();
        const QPointF corner(column * cell.width() + 1, row * cell.height() + 1);
        EXPECT_FALSE(bar->geometry().contains(corner.toPoint()));
        const QImage shown = m_view.grab().toImage();
        return shown.pixelColor((corner * shown.devicePixelRatio()).toPoint()) != m_view.style().background;
    };
    EXPECT_TRUE(washed(columns - 1, top));
    EXPECT_TRUE(washed(3, top + 1));
    EXPECT_FALSE(washed(5, top + 1));
    renderScreens(m_view, QStringLiteral("terminal"), QStringLiteral("find-wrapped"));

    screen.write("needle\r\n$ ");
    EXPECT_TRUE(waitUntil([&] { return bar->count() == QStringLiteral("1 of 2"); })) << bar->count().toStdString();
    m_view.resize(m_view.width() / 2, m_view.height());
    ASSERT_TRUE(waitUntil([&] { return screen.columns() < columns; }));
    // Narrower, the first match lies further down, and is washed there.
    int row = 0;
    while (row + 1 < screen.rows() && !screen.lineText(row).contains(u'N'))
        ++row;
    const int column = int(screen.lineText(row).indexOf(u'N'));
    EXPECT_TRUE(waitUntil([&] { return washed(column, row); })) << column << ", " << row;
    screen.write("\x1b[H\x1b[2J\x1b[3J");
    EXPECT_TRUE(waitUntil([&] { return bar->count() == QStringLiteral("Not found"); })) << bar->count().toStdString();
    EXPECT_FALSE(washed(column, row));
}

// A line of double width (DECDWL) is drawn across the whole row: its second
// cell takes the third and fourth columns, as its cursor does.
TEST_F(TerminalViewTest, ALineOfDoubleWidthTakesTheWholeRow)
{
    const QSizeF cell = m_view.cellSize();
    const QColor ground = m_view.style().background;
    for (const bool doubled : {false, true}) {
        SCOPED_TRACE(doubled ? "double width" : "single width");
        m_terminal.screen().write(QByteArray("\x1b[H\x1b[2J") + (doubled ? "\x1b#6" : "") + " \xe2\x96\x88\x1b[?25l");
        const QImage shown = m_view.grab().toImage();
        const auto painted = [&](double column) {
            return shown.pixelColor(int(column * cell.width() * shown.devicePixelRatio()),
                                    int(cell.height() / 2 * shown.devicePixelRatio())) != ground;
        };
        EXPECT_EQ(painted(1.5), !doubled);
        EXPECT_EQ(painted(3), doubled);
    }
}

// The two lines of a line of double height (DECDHL) show the top and the
// bottom half of letters twice as tall: an upper half block fills the whole
// top row and leaves the bottom row empty, where two lines of double width
// each showed the block at its own height.
TEST_F(TerminalViewTest, ALineOfDoubleHeightShowsAHalfInEachRow)
{
    m_terminal.screen().write("\x1b[H\x1b[2J\x1b#3\xe2\x96\x80\r\n\x1b#4\xe2\x96\x80\x1b[?25l");
    const QSizeF cell = m_view.cellSize();
    const QImage shown = m_view.grab().toImage();
    const auto painted = [&](double row) {
        return shown.pixelColor(int(cell.width() * shown.devicePixelRatio()),
                                int(row * cell.height() * shown.devicePixelRatio())) != m_view.style().background;
    };
    EXPECT_TRUE(painted(0.2));
    EXPECT_TRUE(painted(0.8));
    EXPECT_FALSE(painted(1.2));
    EXPECT_FALSE(painted(1.8));
    m_terminal.screen().write("\x1b[H\x1b[2J\x1b#3Double height\r\n\x1b#4Double height\r\n\x1b#6Double width\r\n"
                              "single\x1b[?25h");
    renderScreens(m_view, QStringLiteral("terminal"), QStringLiteral("double-height"));
}

// A program that asked to hear of the focus (CSI ? 1004 h) is told as the
// view takes the keys and as another widget of its window does; one that
// did not ask, or asked no more, hears nothing.
TEST(TerminalViewFocus, TheProgramHearsOfTheFocusWhenItAsked)
{
    Terminal terminal;
    QByteArray sent;
    terminal.screen().setOutput([&sent](QByteArrayView bytes) { sent += bytes.toByteArray(); });
    QWidget window;
    auto* view = new TerminalView(&terminal, &window);
    auto* other = new QLineEdit(&window);
    view->setGeometry(0, 0, 400, 200);
    other->setGeometry(0, 210, 200, 30);
    window.resize(400, 240);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    const auto focusRound = [&](const QByteArray& modes) {
        terminal.screen().write(modes);
        other->setFocus();
        EXPECT_TRUE(waitUntil([&] { return other->hasFocus(); }));
        sent.clear();
        view->setFocus();
        EXPECT_TRUE(waitUntil([&] { return view->hasFocus(); }));
        other->setFocus();
        EXPECT_TRUE(waitUntil([&] { return other->hasFocus(); }));
        return sent;
    };
    EXPECT_EQ(focusRound(""), QByteArray());
    EXPECT_EQ(focusRound("\x1b[?1004h"), QByteArray("\x1b[I\x1b[O"));
    EXPECT_EQ(focusRound("\x1b[?1004l"), QByteArray());
}

// The cursor is drawn in the shape the program asked for: a block fills
// its cell, an underline its foot, a bar its left edge.
TEST_F(TerminalViewTest, TheCursorTakesTheShapeAsked)
{
    struct ShapeCase {
        QByteArray bytes;
        bool centre;
        bool foot;
        bool leftEdge;
    };
    const ShapeCase cases[] = {
        {"\x1b[2 q", true, true, true},
        {"\x1b[4 q", false, true, false},
        {"\x1b[6 q", false, false, true},
    };
    m_view.activateWindow();
    m_view.setFocus();
    ASSERT_TRUE(waitUntil([&] { return m_view.hasFocus(); }));
    const QColor ground = m_view.style().background;
    const QSizeF cell = m_view.cellSize();
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        m_terminal.screen().write("\x1b[H\x1b[2J" + c.bytes);
        const QImage shown = m_view.grab().toImage();
        const auto painted = [&](double x, double y) {
            return shown.pixelColor(int(x * shown.devicePixelRatio()), int(y * shown.devicePixelRatio())) != ground;
        };
        EXPECT_EQ(painted(cell.width() / 2, cell.height() / 2), c.centre);
        EXPECT_EQ(painted(cell.width() / 2, cell.height() - 1), c.foot);
        EXPECT_EQ(painted(0.5, cell.height() / 2), c.leftEdge);
    }
    m_terminal.screen().write("\x1b[4 q$ ls");
    renderScreens(m_view, QStringLiteral("terminal"), QStringLiteral("underline-cursor"));
}

TEST_F(TerminalViewTest, ASmallHostClipsTheGridAtItsLastSize)
{
    const int columns = m_terminal.screen().columns();
    ASSERT_GT(columns, 50);
    m_view.resize(100, 50);
    EXPECT_EQ(m_terminal.screen().columns(), columns);
    m_view.resize(TerminalView::leastFitted);
    EXPECT_LT(m_terminal.screen().columns(), 30);
}

TEST(TerminalViewStyle, FollowsTheTextScaleAndTheTheme)
{
    const TerminalView::Style dark = TerminalView::Style::of({Palette::darkTavrin(), Theme::dark, 1.1});
    EXPECT_EQ(dark.font.pointSizeF(), GSFont::platformFont(QString::fromLatin1(FontFaces::terminal), 13).pointSizeF());
    EXPECT_NEAR(dark.selection.alphaF(), 0.35, 1.0 / 255);
    EXPECT_EQ(dark.background, Palette::darkTavrin().panel);
    EXPECT_NEAR(TerminalView::Style::of({Palette::lightTavrin(), Theme::light, 1.0}).selection.alphaF(), 0.25, 1.0 / 255);
}

TEST_F(TerminalViewTest, TypedTextIsCleanedAndPastedBetweenMarksWhenAsked)
{
    m_terminal.screen().write("\x1b[?2004h");
    m_terminal.type(QStringLiteral("echo 'a'\r\nb\x1b[201~"), Terminal::Lines::kept);
    EXPECT_EQ(m_sent, QByteArray("\x1b[200~echo 'a'\nb[201~\x1b[201~"));
}

// One terminal shown in two windows takes the size of the window that
// becomes active, and the program on it learns that size.
TEST(TerminalViewWindows, TheTerminalTakesTheSizeOfTheWindowThatBecomesActive)
{
    Terminal terminal;
    ASSERT_TRUE(terminal
                    .start({.program = QStringLiteral("/bin/sh"),
                            .environment = TerminalEnvironment::build(),
                            .folder = QDir::tempPath()})
                    .has_value());
    TerminalView small(&terminal);
    TerminalView large(&terminal);
    small.resize(420, 200);
    large.resize(900, 520);
    small.show();
    large.show();
    int asked = 0;
    const auto sizeAfterActivating = [&](TerminalView& view) {
        view.activateWindow();
        EXPECT_TRUE(waitUntil([&] { return view.isActiveWindow(); }));
        const QString marker = QStringLiteral("size-%1").arg(++asked);
        terminal.type(QStringLiteral("echo %1 $(stty size)").arg(marker), Terminal::Lines::asSpaces);
        terminal.screen().sendKey(Qt::Key_Return, Qt::NoModifier, {});
        QString answer;
        // Typed before the shell shows its prompt, the command may be echoed
        // ahead of it, and the answer printed after it.
        const QRegularExpression reply(QRegularExpression::escape(marker) + QStringLiteral(" (\\d+ \\d+)$"));
        EXPECT_TRUE(waitUntil([&] {
            const TerminalScreen& screen = terminal.screen();
            for (int line = 0; line < screen.rows(); ++line)
                if (const QRegularExpressionMatch match = reply.match(screen.lineText(line)); match.hasMatch())
                    answer = match.captured(1);
            return !answer.isEmpty();
        })) << [&] {
            QStringList lines;
            for (int line = 0; line < terminal.screen().rows(); ++line)
                lines.append(terminal.screen().lineText(line));
            return lines.join(u'\n').toStdString();
        }();
        return answer;
    };
    const auto grid = [](const TerminalView& view) {
        const QSizeF cell = view.cellSize();
        return QStringLiteral("%1 %2").arg(int(view.height() / cell.height())).arg(int(view.width() / cell.width()));
    };
    ASSERT_NE(grid(small), grid(large));
    EXPECT_EQ(sizeAfterActivating(small), grid(small));
    EXPECT_EQ(sizeAfterActivating(large), grid(large));
    EXPECT_EQ(sizeAfterActivating(small), grid(small));
}

} // namespace
