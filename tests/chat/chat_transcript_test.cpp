/*
 * Drives a real transcript widget with mouse, wheel and keyboard events and checks what it shows,
 * opens, selects and copies. The fixture gives it a fixed size and an opener that only records
 * addresses, so no browser starts. Tests set rows and then repaint before they aim at anything,
 * because rows are measured as they are painted and rowRect() supplies the points to click.
 * Scrolling, opening and dragging are then judged by row positions, state or grabbed pictures.
 */
#include "chat/chat_transcript.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

ChatRow transcriptRow(const QString& id, ChatRow::Kind kind, const QString& text)
{
    return ChatRow{.id = id, .kind = kind, .text = text};
}

// The output decides whether the row can open: nullopt gives one that ignores presses, any string
// one that opens.
ChatRow transcriptTool(const QString& id, std::optional<QString> output)
{
    return ChatRow{.id = id, .kind = ChatRow::Kind::tool, .text = u"npm test"_s, .tool = u"bash"_s, .output = output};
}

class ChatTranscriptTest : public testing::Test {
protected:
    ChatTranscriptTest()
    {
        // A fixed size keeps wrapping, row positions and the number of visible rows the same from
        // run to run.
        m_transcript.resize(420, 400);
        LookScope::set(&m_transcript, Look{});
        // The first callback stands for opening an address, the second for asking the user about
        // one. The second returns m_answer, so a test decides whether the asked address is
        // followed.
        m_transcript.setOpener(AddressOpener([this](const QUrl& url) { m_opened << url.toString(); },
                                             [this](const QUrl& url) {
                                                 m_asked << url.toString();
                                                 return m_answer;
                                             }));
        m_transcript.show();
        // A constructor can't use the ASSERT macros, as they return from the function, so a window
        // that fails to appear is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_transcript));
    }

    QPoint centre(qsizetype row) { return m_transcript.rowRect(row).center().toPoint(); }

    // The point of the row's first line, `x` from its left.
    QPoint firstLine(qsizetype row, double x)
    {
        const QRectF rect = m_transcript.rowRect(row);
        return QPointF(rect.left() + x, rect.top() + 6).toPoint();
    }

    ChatTranscript m_transcript;
    QStringList m_opened;
    QStringList m_asked;
    bool m_answer = false;
};

} // namespace

TEST_F(ChatTranscriptTest, ALongConversationOpensAtItsEndLayingOutOnlyWhatShows)
{
    QList<ChatRow> rows;
    for (int index = 0; index < 3000; ++index)
        rows << transcriptRow(QString::number(index), ChatRow::Kind::claude,
                              u"A reply with a list:\n\n- one\n- two\n\nand a paragraph that runs on."_s);
    m_transcript.setRows(rows);
    m_transcript.scrollTo(std::nullopt, ChatTranscript::Anchor::bottom);
    m_transcript.repaint();
    // The view is 400 high, so of 3000 rows only a screenful and some margin may be laid out.
    // Laying out every row would make long conversations slow to open.
    EXPECT_LT(m_transcript.laidOutCount(), 30);
    EXPECT_NEAR(m_transcript.rowRect(2999).bottom(), m_transcript.height() - ChatTranscript::rowSpacing - 1 -
                                                         ChatTranscript::endPadding,
                1);

    // Rows measured above the view as it scrolls up keep what it shows in place.
    m_transcript.setOffset(m_transcript.offset() - 2000);
    // repaint() paints at once, where update() would wait for the event loop, so the rows now in
    // view are measured before the next line reads a position.
    m_transcript.repaint();
    const double shownTop = m_transcript.rowRect(2990).top();
    // Going up 300 and back must end where it began. If a row above turns out taller than was
    // assumed, the offset has to take up the difference, or row 2990 would move.
    for (int step = 0; step < 5; ++step) {
        m_transcript.setOffset(m_transcript.offset() - 300);
        m_transcript.repaint();
        m_transcript.setOffset(m_transcript.offset() + 300);
        m_transcript.repaint();
    }
    EXPECT_NEAR(m_transcript.rowRect(2990).top(), shownTop, 1);
}

TEST_F(ChatTranscriptTest, ToolRowsOpenByClickOrByTabAndSpace)
{
    m_transcript.setRows({transcriptTool(u"bare"_s, std::nullopt), transcriptTool(u"done"_s, u"all green"_s),
                          transcriptRow(u"3"_s, ChatRow::Kind::claude, u"Fine."_s)});
    m_transcript.repaint();
    QTest::mouseClick(&m_transcript, Qt::LeftButton, {}, centre(0));
    EXPECT_FALSE(m_transcript.isOpen(u"bare"_s)) << "a row without output ignores presses";
    const double closed = m_transcript.rowRect(1).height();
    QTest::mouseClick(&m_transcript, Qt::LeftButton, {}, centre(1));
    EXPECT_TRUE(m_transcript.isOpen(u"done"_s));
    EXPECT_GT(m_transcript.rowRect(1).height(), closed) << "the output shows";
    // The row is taller now and its centre may lie on the output, so this press aims at the first
    // line to close it again.
    QTest::mouseClick(&m_transcript, Qt::LeftButton, {}, firstLine(1, 30));
    EXPECT_FALSE(m_transcript.isOpen(u"done"_s));

    m_transcript.clearFocus();
    m_transcript.setFocus(Qt::TabFocusReason);
    // Entering by Tab skips the bare row, so Space acts on the second one without any arrow key.
    QTest::keyClick(&m_transcript, Qt::Key_Space);
    EXPECT_TRUE(m_transcript.isOpen(u"done"_s)) << "Tab reached the only row that opens";
    QTest::keyClick(&m_transcript, Qt::Key_Return);
    EXPECT_FALSE(m_transcript.isOpen(u"done"_s));
}

TEST_F(ChatTranscriptTest, LinksOpenOnlyWebPagesAndAskForTheAppsOwn)
{
    const struct {
        QString address;
        bool opened;
        bool asked;
    } cases[] = {
        {u"https://example.com/a"_s, true, false},
        {u"tavrin://task/3f2b8c1e-7a44-4c1d-9f0e-5b6a7c8d9e01"_s, false, true},
        {u"mailto:someone@example.com"_s, false, false},
    };
    for (const auto& c : cases) {
        m_opened.clear();
        m_asked.clear();
        // The link starts the reply, so a press 8 from the left falls on it. Using the address as
        // the row's id gives each case a new row.
        m_transcript.setRows({transcriptRow(c.address, ChatRow::Kind::claude, u"[here](%1) now"_s.arg(c.address))});
        m_transcript.repaint();
        QTest::mouseClick(&m_transcript, Qt::LeftButton, {}, firstLine(0, 8));
        EXPECT_EQ(!m_opened.isEmpty(), c.opened) << c.address.toStdString();
        EXPECT_EQ(!m_asked.isEmpty(), c.asked) << c.address.toStdString();
    }
    // Until now the question was answered with no, which is why the app's own address was asked
    // about but not opened.
    m_answer = true;
    m_opened.clear();
    m_transcript.setRows({transcriptRow(u"t"_s, ChatRow::Kind::claude, u"[task](tavrin://task/1)"_s)});
    m_transcript.repaint();
    m_transcript.clearFocus();
    m_transcript.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&m_transcript, Qt::Key_Return);
    EXPECT_EQ(m_opened, QStringList{u"tavrin://task/1"_s}) << "once asked, Tab and Return follow it";
}

TEST_F(ChatTranscriptTest, WideCodeScrollsSidewaysByWheelOrKeys)
{
    const QString wide = u"x"_s.repeated(400) + u"END"_s;
    m_transcript.setRows({transcriptRow(u"1"_s, ChatRow::Kind::claude, u"```\n"_s + wide + u"\n```"_s)});
    m_transcript.repaint();
    // Pictures are compared rather than an offset, so the test fails too if the box moves without
    // being painted anew.
    const QImage before = m_transcript.grab().toImage();
    QTest::keyClick(&m_transcript, Qt::Key_Right);
    const QImage keyed = m_transcript.grab().toImage();
    EXPECT_NE(keyed, before) << "Right moved the code";
    QTest::keyClick(&m_transcript, Qt::Key_Left);
    EXPECT_EQ(m_transcript.grab().toImage(), before) << "and Left moved it back";

    const QPoint over = m_transcript.rowRect(0).center().toPoint();
    // The pixel delta is empty and the angle delta is one wheel notch, 120, turned sideways. Its
    // negative sign moves the view of the code to the right, as the Right key does.
    QWheelEvent wheel(over, m_transcript.mapToGlobal(over), {}, QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&m_transcript, &wheel);
    EXPECT_EQ(m_transcript.grab().toImage(), keyed) << "a wheel turned sideways over the box moves it as far";
}

TEST_F(ChatTranscriptTest, TextIsSelectedAcrossRowsAndCopied)
{
    m_transcript.setRows({transcriptRow(u"1"_s, ChatRow::Kind::claude, u"First reply\nsecond line"_s),
                          transcriptRow(u"2"_s, ChatRow::Kind::you, u"My question"_s),
                          transcriptRow(u"3"_s, ChatRow::Kind::note, u"Not selectable"_s)});
    m_transcript.repaint();
    const QPoint from = firstLine(0, 1);
    // Pulled in from the corner so that the drag ends inside row 1 and still takes in its whole
    // text.
    const QPoint to = m_transcript.rowRect(1).bottomRight().toPoint() - QPoint(12, 9);
    QTest::mousePress(&m_transcript, Qt::LeftButton, {}, from);
    // A move has no button of its own but lists the left one as held, which is what makes it a
    // drag.
    QMouseEvent move(QEvent::MouseMove, to, m_transcript.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&m_transcript, &move);
    QTest::mouseRelease(&m_transcript, Qt::LeftButton, {}, to);
    // The line break inside the first reply is kept, and one more separates the two rows.
    EXPECT_EQ(m_transcript.selectedText(), u"First reply\nsecond line\nMy question"_s);
    QTest::keySequence(&m_transcript, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), u"First reply\nsecond line\nMy question"_s);

    // A drag past the bottom edge scrolls on and selects what comes.
    QList<ChatRow> rows;
    for (int index = 0; index < 40; ++index)
        rows << transcriptRow(QString::number(index), ChatRow::Kind::claude, u"Reply %1"_s.arg(index));
    m_transcript.setRows(rows);
    m_transcript.setOffset(0);
    m_transcript.repaint();
    QTest::mousePress(&m_transcript, Qt::LeftButton, {}, firstLine(0, 1));
    // The pointer stays 200 below the view and only the events repeat, so each move must scroll a
    // little further. Ten of them have to reach the last of the 40 short rows.
    for (int step = 0; step < 10; ++step) {
        const QPoint below(m_transcript.width() - 20, m_transcript.height() + 200);
        QMouseEvent drag(QEvent::MouseMove, below, m_transcript.mapToGlobal(below), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&m_transcript, &drag);
    }
    QTest::mouseRelease(&m_transcript, Qt::LeftButton, {}, QPoint(m_transcript.width() - 20, m_transcript.height() - 1));
    EXPECT_TRUE(m_transcript.isAtEnd());
    EXPECT_TRUE(m_transcript.selectedText().endsWith(u"Reply 39"_s)) << m_transcript.selectedText().right(40).toStdString();
}
