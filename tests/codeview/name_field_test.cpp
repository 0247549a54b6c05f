/*
 * Drives the inline name field with key and focus events, first alone beside a second line edit,
 * then inside the sidebar's list over files on disk. The lone field's commit and cancel callbacks
 * append strings to one list, so a test can assert what was reported, in which order and how
 * often. The sidebar tests start a naming from a context menu, type into the row's field and end
 * it by Return, Escape or loss of focus. They then check the workspace's naming, the lines of the
 * list and the files themselves.
 */
#include "codeview/name_field.h"

#include "sidebar_fixture.h"

#include "codeview/naming_row.h"
#include "support/case_name.h"
#include "support/wait_until.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using FieldEnd = NameField::End;

// A field in a shown, active window beside another field that can take the
// keyboard from it, with what the field reported.
class NameFieldTest : public testing::Test {
protected:
    // Nothing here gives the field the focus: it takes it by itself once the event loop runs,
    // hence the wait. A test that moves the keyboard away needs the field to have held it first,
    // or no focus-out event would reach it.
    NameField* show(const QString& initial)
    {
        m_field = new NameField(initial, &m_window);
        m_field->commit = [this](const QString& text, FieldEnd end) {
            // The prefix keeps the two ends apart: Return on notes.txt is recorded as "return
            // notes.txt", and losing the keyboard as "left notes.txt".
            m_events.append((end == FieldEnd::returned ? u"return "_s : u"left "_s) + text);
        };
        m_field->cancel = [this] { m_events.append(u"cancel"_s); };
        m_other->move(0, 40);
        m_window.resize(200, 80);
        m_window.show();
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        EXPECT_TRUE(waitUntil([&] { return m_field->hasFocus(); }));
        return m_field;
    }

    // Owns both line edits as their parent. It stands before m_other because that member's
    // initialiser already passes its address.
    QWidget m_window;
    QLineEdit* m_other = new QLineEdit(&m_window);
    NameField* m_field = nullptr;
    QStringList m_events;
};

TEST_F(NameFieldTest, ReturnCommitsAgainAndAgainButLeavingOnlyOnce)
{
    show(u"notes.txt"_s);
    QTest::keyClick(m_field, Qt::Key_Return);
    QTest::keyClick(m_field, Qt::Key_Return);
    // The first loss of focus is the one that reports. Coming back and leaving a second time adds
    // no entry.
    m_other->setFocus(Qt::MouseFocusReason);
    m_field->setFocus(Qt::MouseFocusReason);
    m_other->setFocus(Qt::MouseFocusReason);
    // Deleted before the list is compared, so a commit made while the field goes away would show
    // up as an extra entry.
    delete m_field;
    EXPECT_EQ(m_events, (QStringList{u"return notes.txt"_s, u"return notes.txt"_s, u"left notes.txt"_s}));
}

TEST_F(NameFieldTest, EscapeCancelsAndTheFieldsRemovalCommitsNothing)
{
    show(u"notes.txt"_s);
    QTest::keyClicks(m_field, u"x"_s);
    QTest::keyClick(m_field, Qt::Key_Escape);
    // Hiding, moving the focus and deleting are three occasions on which a field could report that
    // it was left. After Escape the list must still hold the cancel alone.
    m_field->hide();
    m_other->setFocus(Qt::MouseFocusReason);
    delete m_field;
    EXPECT_EQ(m_events, QStringList{u"cancel"_s});
}

TEST_F(NameFieldTest, AMenuOverTheFieldLeavesItEditing)
{
    show(u""_s);
    QTest::keyClicks(m_field, u"a b "_s);
    // Sent by hand, so the field sees the popup reason without a menu being opened. The real focus
    // stays where it is, which is why the later setFocus on the other field still causes a genuine
    // focus-out.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(m_field, &popup);
    EXPECT_TRUE(m_events.isEmpty());
    m_other->setFocus(Qt::TabFocusReason);
    // The text goes as typed, untrimmed.
    EXPECT_EQ(m_events, QStringList{u"left a b "_s});
}

struct StemCase {
    std::string name;
    QString initial;
    QString selected;
};

class NameFieldStems : public NameFieldTest, public testing::WithParamInterface<StemCase> {};

TEST_P(NameFieldStems, SelectTheNameBeforeItsExtension)
{
    show(GetParam().initial);
    // Polled rather than read once, because show() waits for the focus and not for the selection.
    EXPECT_TRUE(waitUntil([&] { return m_field->selectedText() == GetParam().selected; }))
        << m_field->selectedText().toStdString();
}

// The stem ends at the last dot, so a.b.c selects a.b. A name with no dot, or with its only dot in
// front, is selected whole. The last stem is two characters but three UTF-16 units, as the first
// lies outside the basic plane; a selection length counted in characters would stop one unit
// short.
INSTANTIATE_TEST_SUITE_P(Cases, NameFieldStems,
                         testing::Values(StemCase{"LastDot", u"a.b.c"_s, u"a.b"_s},
                                         StemCase{"NoDot", u"Makefile"_s, u"Makefile"_s},
                                         StemCase{"LeadingDotOnly", u".gitignore"_s, u".gitignore"_s},
                                         StemCase{"Empty", u""_s, u""_s},
                                         StemCase{"OutsideTheBasicPlane", u"\U0001F600x.md"_s, u"\U0001F600x"_s}),
                         CaseName{});

TEST_F(NameFieldTest, MovedOutOfItsWindowBeforeItsFocusStepTheFieldTakesNothing)
{
    show(u"a.txt"_s);
    m_other->setFocus();
    auto moved = std::make_unique<NameField>(u"b.txt"_s, &m_window);
    moved->show();
    // Leaving the parent hides the widget and makes it a window of its own. It happens before the
    // event loop runs again, so the field's pending focus step finds it outside the window it was
    // shown in.
    moved->setParent(nullptr);
    // A barrier: a step posted after the field's has run.
    bool ran = false;
    QTimer::singleShot(0, &m_window, [&] { ran = true; });
    // Without this wait the two focus checks could pass merely because the field's step had not
    // run yet.
    ASSERT_TRUE(waitUntil([&] { return ran; }));
    EXPECT_TRUE(m_other->hasFocus());
    EXPECT_FALSE(moved->hasFocus());
}

using NamingRowTest = SidebarTest;

TEST_F(NamingRowTest, ARefusedReturnKeepsTheFieldWithItsRefusalAndEscapeEndsIt)
{
    auto menu = menuOf(QString());
    entry(*menu, u"New File"_s)->trigger();
    ASSERT_EQ(shownLines().first(), u"0 naming"_s);
    NamingRow* row = list().namingRow();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(waitUntil([&] { return row->field().hasFocus(); }));
    EXPECT_EQ(row->field().text(), QString());

    QTest::keyClicks(&row->field(), u"README.md"_s);
    QTest::keyClick(&row->field(), Qt::Key_Return);
    ASSERT_TRUE(m_workspace->naming().has_value());
    EXPECT_TRUE(m_workspace->naming()->problem.has_value());
    // The same row object must survive the refusal: a rebuilt row would lose the typed text and
    // the keyboard.
    EXPECT_EQ(list().namingRow(), row);
    EXPECT_EQ(row->naming().problem, m_workspace->naming()->problem);
    // The refusal takes room under the field.
    EXPECT_GT(list().lineRect(0).height(), 22);

    // Another naming replaces this one; this field's Escape leaves it alone.
    const QUuid first = m_workspace->naming()->id;
    m_workspace->startNaming(CodeWorkspace::Naming::Kind::folder, u"src"_s, ItemKind::folder);
    row->field().cancel();
    EXPECT_NE(m_workspace->naming()->id, first);

    NamingRow* second = list().namingRow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:src"_s, u"1 naming"_s, u"1 src/main.c"_s}));
    ASSERT_TRUE(waitUntil([&] { return second->field().hasFocus(); }));
    QTest::keyClick(&second->field(), Qt::Key_Escape);
    EXPECT_FALSE(m_workspace->naming().has_value());
    EXPECT_EQ(list().namingRow(), nullptr);
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:src"_s, u"1 src/main.c"_s}));
}

TEST_F(NamingRowTest, ReturnMakesTheFileAndOpensItKept)
{
    entry(*menuOf(u"dir:src"_s), u"New File"_s)->trigger();
    // A naming started on a folder sits one level below it and ahead of its files, hence depth 1
    // before src/main.c.
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:src"_s, u"1 naming"_s, u"1 src/main.c"_s}));
    NamingRow* row = list().namingRow();
    ASSERT_TRUE(waitUntil([&] { return row->field().hasFocus(); }));
    QTest::keyClicks(&row->field(), u"util.c"_s);
    QTest::keyClick(&row->field(), Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(file(u"src/util.c"_s)));
    EXPECT_FALSE(m_workspace->naming().has_value());
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"src/util.c"_s);
    EXPECT_FALSE(m_workspace->openTabs().selectedTab()->isPreview());
    EXPECT_EQ(list().namingRow(), nullptr);
}

TEST_F(NamingRowTest, LeavingARenameCommitsItOnce)
{
    entry(*menuOf(u"src/main.c"_s), u"Rename"_s)->trigger();
    // The naming line stands in for the renamed file's own line, so there are two lines and not
    // three.
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:src"_s, u"1 naming"_s}));
    NamingRow* row = list().namingRow();
    // The typing below replaces the selection, so it has to wait until "main" is selected. Then
    // "entry" takes the place of the stem, ".c" stays, and the result is entry.c.
    ASSERT_TRUE(waitUntil([&] { return row->field().selectedText() == u"main"_s; }));
    QTest::keyClicks(&row->field(), u"entry"_s);
    list().setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QFile::exists(file(u"src/entry.c"_s)));
    EXPECT_FALSE(QFile::exists(file(u"src/main.c"_s)));
    EXPECT_FALSE(m_workspace->naming().has_value());
    EXPECT_EQ(m_workspace->notice(), std::nullopt);
}

TEST_F(NamingRowTest, ARefusalAfterLeavingEndsTheFieldWithANotice)
{
    entry(*menuOf(u"src/main.c"_s), u"New File"_s)->trigger();
    NamingRow* row = list().namingRow();
    ASSERT_TRUE(waitUntil([&] { return row->field().hasFocus(); }));
    QTest::keyClicks(&row->field(), u"main.c"_s);
    list().setFocus(Qt::MouseFocusReason);
    // A refused Return keeps the field open with its problem. Once the field has been left there
    // is no row to show it in, so the naming ends and the refusal goes to the workspace's notice.
    EXPECT_FALSE(m_workspace->naming().has_value());
    EXPECT_TRUE(m_workspace->notice().has_value());
}

} // namespace
