/*
 * Drives the commit log and the base menu of the sidebar against real git checkouts. Picking a log
 * row sets the base that the checkout scan compares with and switches the sidebar back to the
 * files; the row marks and the menu's lit state then follow that base. Scans and log reads finish
 * later, so tests wait for a row count or a scan before they look at results. The byline table at
 * the end needs no widget or checkout: it formats entries against a fixed time.
 */
#include "sidebar_fixture.h"

#include "codeview/base_menu.h"
#include "codeview/log_panel.h"
#include "codeview/log_row.h"
#include "git/source_control_environment.h"
#include "support/case_name.h"
#include "ui/styled_label.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

using Mode = CodeWorkspace::SidebarMode;

class LogPanelTest : public SidebarTest {
protected:
    LogPanel& panel() { return m_sidebar->logPanel(); }

    // Shows the log and waits for `count` rows.
    void showLog(qsizetype count)
    {
        m_workspace->setSidebarMode(Mode::log);
        // On a timeout ASSERT_TRUE leaves this helper alone and the calling test runs on. The
        // streamed count tells how many rows had come.
        ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == count; })) << panel().rows().size();
    }

    QStringList headlines()
    {
        QStringList shown;
        for (LogRow* row : panel().rows())
            shown.append(row->headline().text());
        return shown;
    }

    // The output of rev-parse ends in a newline, hence the trim before parsing. The result is
    // dereferenced unchecked, so `revision` must name a commit that exists.
    ObjectID commitID(const QString& revision)
    {
        return *ObjectID::fromHex(m_git.git(checkout(), {u"rev-parse"_s, revision}).trimmed());
    }
};

TEST_F(LogPanelTest, PickingACommitComparesWithItsParentAndReturnsToTheFiles)
{
    showLog(2);
    // Newest first: row 0 is HEAD and row 1 its parent, the root commit. The index-based checks in
    // these tests rely on that order.
    EXPECT_EQ(headlines(), (QStringList{u"docs"_s, u"first"_s}));
    EXPECT_TRUE(panel().note().isHidden());
    EXPECT_FALSE(panel().rows()[0]->isBase());

    QTest::mouseClick(panel().rows()[0], Qt::LeftButton);

    // The base is the parent of the picked commit, yet the mark below belongs on the picked row,
    // because its changes are the ones now shown.
    EXPECT_EQ(m_workspace->checkoutScan().base(), CodeBase::commit(commitID(u"HEAD~1"_s)));
    EXPECT_EQ(m_workspace->sidebarMode(), Mode::files);
    EXPECT_TRUE(panel().rows()[0]->isBase());
    // The files are compared with the commit before the picked one: the
    // picked commit's own file shows as added.
    ASSERT_TRUE(waitUntil([&] {
        // The scan may still be empty or be one made against the old base. The label check rules
        // out the latter before the file is looked up.
        const auto& scan = m_workspace->checkoutScan().scan();
        return scan && scan->baseLabel.startsWith(u"commit "_s) &&
               m_workspace->checkoutScan().scannedFile(u"docs/guide.md"_s)->isChanged();
    }));
    EXPECT_TRUE(m_sidebar->baseMenu().isLit());
}

// A root has no parent, so it becomes the base itself. That is the same base that picking its
// child gives, and from the base alone the two picks can't be told apart: both rows are marked.
TEST_F(LogPanelTest, ARootCommitIsItsOwnBaseAndMarksItsChildToo)
{
    showLog(2);
    // Goes away from the log and back without waiting again, so the rows must still be there when
    // the next step indexes them.
    m_workspace->setSidebarMode(Mode::files);
    m_workspace->setSidebarMode(Mode::log);
    // Keys and Space reach a row as a click does.
    panel().rows()[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel().rows()[1], Qt::Key_Space);

    EXPECT_EQ(m_workspace->checkoutScan().base(), CodeBase::commit(commitID(u"HEAD~1"_s)));
    EXPECT_TRUE(panel().rows()[0]->isBase());
    EXPECT_TRUE(panel().rows()[1]->isBase());
}

TEST_F(LogPanelTest, ACommitMadeFromTheCodeSectionTopsTheLog)
{
    const SourceControlEnvironment environment;
    showLog(2);
    SourceControl& git = m_workspace->git();
    git.read(checkout());
    // Makes sure the state has been read and there is one edit for the commit to take.
    ASSERT_TRUE(waitUntil([&] { return git.state() && git.state()->unstaged.size() == 1; }));
    git.perform(u"Committing\u2026"_s, [](const QString& folder) {
        return SourceControl::commit(u"Return one from main"_s, SourceControl::Scope::everything, folder);
    });
    // Nothing here asks the log to reload; the third row has to appear as a result of the commit.
    ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == 3; }));
    EXPECT_EQ(headlines().first(), u"Return one from main"_s);
    EXPECT_EQ(panel().rows().first()->bylineLabel().text(), u"Test Author \u00B7 Jan 2"_s);
}

TEST_F(LogPanelTest, MessagesThatAreNotUtf8ReadAsTheirAuthorsWroteThem)
{
    // One commit says which charset it is in; one came from a tool that wrote
    // Latin-1 bytes without saying so.
    m_git.gitBytes(checkout(), {u"-c"_s, u"i18n.commitEncoding=windows-1252"_s, u"commit"_s, u"--allow-empty"_s,
                                u"-F"_s, u"-"_s},
                   "\x80 5 for the caf\xe9\n");
    // The message goes in on standard input as raw bytes. None of e8, fb and e9 forms valid UTF-8
    // here, and the commit names no charset.
    m_git.gitBytes(checkout(), {u"commit"_s, u"--allow-empty"_s, u"-F"_s, u"-"_s}, "Cr\xe8me br\xfbl\xe9\n");
    showLog(4);
    // The commit made last comes first. The euro sign proves that the named charset was used, as
    // byte 80 is a control character in Latin-1.
    EXPECT_EQ(headlines().mid(0, 2), (QStringList{u"Cr\u00e8me br\u00fbl\u00e9"_s, u"\u20ac 5 for the caf\u00e9"_s}));
}

TEST_F(LogPanelTest, ACheckoutWithNoCommitsSaysSo)
{
    m_git.init(u"empty"_s);
    m_workspace->openCheckout(m_git.path(u"empty"_s));
    m_workspace->setSidebarMode(Mode::log);
    // The row list is empty before anything loads as well, so the checks wait until a scan is in.
    ASSERT_TRUE(waitUntil([&] { return m_workspace->checkoutScan().scan().has_value(); }));
    EXPECT_TRUE(panel().rows().isEmpty());
    EXPECT_FALSE(panel().note().isHidden());
    EXPECT_EQ(panel().note().text(), u"No commits yet."_s);
}

TEST_F(LogPanelTest, BaseMenuMarksTheBaseAndLeadsToTheLog)
{
    BaseMenu& menu = m_sidebar->baseMenu();
    EXPECT_FALSE(menu.isLit());
    // The caller owns the menu that makeMenu returns. Its tick is part of the item's text, set
    // when the menu is built, so a change of base needs a new menu to be seen.
    std::unique_ptr<QMenu> items(menu.makeMenu());
    EXPECT_EQ(titles(*items), (QStringList{u"Since the Last Commit  \u2713"_s, u"Since This Branch Left main"_s,
                                           u"-"_s, u"Since a Commit\u2026"_s}));
    entry(*items, u"Since This Branch Left main"_s)->trigger();
    EXPECT_EQ(m_workspace->checkoutScan().base(), CodeBase::branchPoint());
    EXPECT_TRUE(menu.isLit());
    items.reset(menu.makeMenu());
    EXPECT_EQ(items->actions()[1]->text(), u"Since This Branch Left main  \u2713"_s);
    // Choosing this item only leads to the log. The base stays at the branch point until a commit
    // is picked, as the tooltip below still says.
    entry(*items, u"Since a Commit\u2026"_s)->trigger();
    EXPECT_EQ(m_workspace->sidebarMode(), Mode::log);
    ASSERT_TRUE(waitUntil([&] { return menu.toolTip().startsWith(u"Compared with the branch left"_s); }))
        << menu.toolTip().toStdString();
    EXPECT_TRUE(menu.toolTip().endsWith(u" \u2014 choose what FILES is compared with"_s));
}

TEST_F(LogPanelTest, AnotherCheckoutComparesWithItsLastCommitAgain)
{
    // Starts from a base other than the default, so that the reset on opening another checkout can
    // be seen.
    m_workspace->checkoutScan().setBase(CodeBase::branchPoint());
    m_git.init(u"other"_s);
    m_workspace->openCheckout(m_git.path(u"other"_s));
    EXPECT_EQ(m_workspace->checkoutScan().base(), CodeBase::lastCommit());
    EXPECT_FALSE(m_sidebar->baseMenu().isLit());
}

struct BylineCase {
    std::string name;
    QString author;
    std::optional<QDateTime> date;
    QString expected;
};

class LogRowByline : public testing::TestWithParam<BylineCase> {};

// A fixed time keeps the expected ages the same on whatever day the tests run.
const QDateTime bylineNow(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);

TEST_P(LogRowByline, JoinsTheAuthorAndAgeThatAreThere)
{
    const BylineCase& row = GetParam();
    GitLogEntry entry{.id = *ObjectID::fromHex(QByteArrayView("abcdef0123456789abcdef0123456789abcdef01"))};
    entry.author = row.author;
    entry.date = row.date;
    EXPECT_EQ(LogRow::byline(entry, bylineNow), row.expected);
}

// Ages round down: 90 seconds is 1m. A date 30 seconds ahead reads as just now, not as a negative
// age. At 14 days the age gives way to a date, May 1 less 14 days being Apr 17, while 13 days is
// still counted. The dot appears only between two parts that are both there.
INSTANTIATE_TEST_SUITE_P(
    Table, LogRowByline,
    testing::Values(BylineCase{"NoDate", u"Ada"_s, std::nullopt, u"Ada"_s},
                    BylineCase{"NoAuthor", QString(), bylineNow.addSecs(-7200), u"2h ago"_s},
                    BylineCase{"Neither", QString(), std::nullopt, QString()},
                    BylineCase{"InTheFuture", u"Ada"_s, bylineNow.addSecs(30), u"Ada \u00B7 just now"_s},
                    BylineCase{"NinetySeconds", u"Ada"_s, bylineNow.addSecs(-90), u"Ada \u00B7 1m ago"_s},
                    BylineCase{"ThirteenDays", u"Ada"_s, bylineNow.addDays(-13), u"Ada \u00B7 13d ago"_s},
                    BylineCase{"FourteenDays", u"Ada"_s, bylineNow.addDays(-14), u"Ada \u00B7 Apr 17"_s}),
    CaseName());

} // namespace
