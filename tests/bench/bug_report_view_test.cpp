#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "bench/bench_screens.h"
#include "bench/bug_report.h"
#include "bench/bug_report_view.h"
#include "bench/contact_client.h"
#include "platform/defaults.h"
#include "support/account/stand_in_session.h"
#include "support/contact_stand_in.h"
#include "support/wait_until.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built from top to bottom and destroyed in reverse, so the view goes before the
// report, client and server it was built on. A member moved above one that its initializer reads
// would use it before it exists.
class BugReportViewTest : public testing::Test {
protected:
    // Matches on both widget type and object name and gives null when either differs, so the names
    // set in the view are part of what these tests rely on.
    template <class T> T* child(const char* name) const { return view.findChild<T*>(QLatin1StringView(name)); }

    // Sends key events instead of setting text, so the form reacts as it does to a user. Later
    // checks look for this description and for this address in the thanks line.
    void fillForm()
    {
        QTest::keyClicks(child<QPlainTextEdit>("description"), QStringLiteral("The board froze."));
        QTest::keyClicks(child<QLineEdit>("name"), QStringLiteral("Ada"));
        QTest::keyClicks(child<QLineEdit>("email"), QStringLiteral("ada@example.org"));
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    ContactStandIn server;
    ContactClient client{server.baseAddress(), wide.transport()};
    BugReport report{wide, client, QStringLiteral("Tavrin 1.0 (7) on Debian GNU/Linux 12 (bookworm)"),
                     [] { return QStringList{QStringLiteral("14:03:07 [store] notice Saved.")}; }};
    BugReportView view{report};
};

} // namespace

TEST_F(BugReportViewTest, TypingReturnAndCtrlReturnFillAndSendTheForm)
{
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* send = child<AccentButton>("send");
    EXPECT_FALSE(send->isEnabled());
    fillForm();
    EXPECT_TRUE(send->isEnabled());

    // Plain Return in the name field moves on to the address, while Return with Control held sends
    // the form.
    child<QLineEdit>("name")->setFocus();
    QTest::keyClick(child<QLineEdit>("name"), Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>("email")->hasFocus());

    QTest::keyClick(child<QLineEdit>("email"), Qt::Key_Return, Qt::ControlModifier);
    // Checked without a wait: the button has to change while the key is being handled, before the
    // reply is read.
    EXPECT_EQ(send->title(), QStringLiteral("Sending\u2026"));
    EXPECT_FALSE(send->isEnabled());
    auto* thanks = child<StyledLabel>("thanks");
    ASSERT_TRUE(waitUntil([thanks] { return thanks->isVisible(); }));
    EXPECT_EQ(thanks->text(),
              QStringLiteral("Sent \u2014 thank you. A reply, if it needs one, goes to ada@example.org."));
    ASSERT_EQ(server.requests().size(), 1);

    // Starting another report clears only the description and puts the cursor there; the sender's
    // details stay.
    QTest::mouseClick(child<QuietButton>("reportAnother"), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>("description")->toPlainText(), QString());
    EXPECT_TRUE(child<QPlainTextEdit>("description")->hasFocus());
    EXPECT_EQ(child<QLineEdit>("name")->text(), QStringLiteral("Ada"));
}

TEST_F(BugReportViewTest, TheCountShowsNearTheLimitAndTurnsToDangerPastIt)
{
    auto* description = child<QPlainTextEdit>("description");
    auto* count = child<StyledLabel>("characterCount");
    view.show();
    // At exactly the threshold the count is still hidden, and one character more shows it: a
    // threshold of 8700 gives "8701 of 9200".
    description->setPlainText(QString(BugReport::countThreshold, u'a'));
    EXPECT_FALSE(count->isVisible());
    description->setPlainText(QString(BugReport::countThreshold + 1, u'a'));
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("8701 of 9200 characters"));

    const QColor calm = count->colour();
    // Text past the limit is kept and counted, not cut off. The colour is only compared with the
    // earlier one, so the test holds whatever the palette's values are.
    description->setPlainText(QString(BugReport::descriptionLimit + 1, u'a'));
    EXPECT_EQ(count->text(), QStringLiteral("9201 of 9200 characters"));
    EXPECT_NE(count->colour(), calm);
}

TEST_F(BugReportViewTest, ARateLimitedSendShowsTheMessageAboveTheActions)
{
    // The answer has to be queued before the click, because it is used for the next request the
    // server gets.
    server.answerNext(429, R"({"error":"rate limited"})");
    view.show();
    fillForm();
    QTest::mouseClick(child<AccentButton>("send"), Qt::LeftButton);
    auto* problem = child<StyledLabel>("problem");
    ASSERT_TRUE(waitUntil([problem] { return problem->isVisible(); }));
    EXPECT_EQ(problem->text(),
              QStringLiteral("Tavrin takes three messages every ten minutes. Try again in a few minutes."));
    // A failed send leaves the text in place, so the user can try again without retyping it.
    EXPECT_EQ(child<QPlainTextEdit>("description")->toPlainText(), QStringLiteral("The board froze."));
}

TEST_F(BugReportViewTest, OpeningTwiceLeavesOneWindow)
{
    BugReportView* first = BugReportView::open(wide, client);
    BugReportView* second = BugReportView::open(wide, client);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Report a Bug"));
    first->close();
}

TEST_F(BugReportViewTest, RendersTheFormThePreviewAndTheThanks)
{
    TavrinSceneRoot root(view, wide);
    view.resize(560, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The log may arrive after the window is shown; waiting for it keeps the rendered screens from
    // depending on timing.
    ASSERT_TRUE(waitUntil([this] { return report.log().has_value(); }));
    fillForm();
    renderBenchScreens(view, wide, QStringLiteral("bug-report-form"));
    QTest::mouseClick(child<QuietButton>("previewToggle"), Qt::LeftButton);
    EXPECT_TRUE(child<QuietScroll>("preview")->isVisible());
    // One queued failure serves two pictures: the first send fails and leaves the problem showing
    // with the preview open, and the second gets the server's ordinary answer and reaches the
    // thanks.
    server.answerNext(500, R"({"error":"mail relay down"})");
    QTest::mouseClick(child<AccentButton>("send"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return report.problem().has_value(); }));
    renderBenchScreens(view, wide, QStringLiteral("bug-report-preview"));
    QTest::mouseClick(child<AccentButton>("send"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return report.sentTo().has_value(); }));
    renderBenchScreens(view, wide, QStringLiteral("bug-report-thanks"));
}

// The report as the Help menu opens it, over the app's session: signed in, it
// asks for no name or address and the account knows the sender by the token.
TEST(BugReportAccount, ASignedInReportAsksNoSenderAndTravelsWithTheSessionsToken)
{
    const std::unique_ptr<AccountStandIn> made = standInForTest();
    if (!made)
        return;
    AccountStandIn& backend = *made;
    backend.addUser(QStringLiteral("ada@example.com"), QStringLiteral("hunter2 hunter2"));
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    const std::unique_ptr<SupabaseAuth> session = standInSession(backend, wide.transport());
    SupabaseAuth& account = *session;
    // Set while the account is still signed out, which the first check on the name field relies
    // on.
    wide.setAccount(&account);
    ContactClient client{backend.baseAddress(), wide.transport()};
    QPointer<BugReportView> view = BugReportView::open(wide, client);
    // Declared after the client and session, so it runs before they go away, also when an ASSERT
    // ends the test early. The QPointer turns null if the window was already deleted, and deleting
    // null does nothing.
    const auto close = qScopeGuard([&] { delete view.data(); });
    auto* name = view->findChild<QLineEdit*>(QStringLiteral("name"));
    ASSERT_TRUE(waitUntil([name] { return name->isVisible(); })) << "signed out, the sender says who they are";

    ASSERT_TRUE(signInAndWait(account, QStringLiteral("ada@example.com"), QStringLiteral("hunter2 hunter2")));
    // Signing in has to change the window that is already open, without opening it again.
    EXPECT_FALSE(name->isVisible());
    auto* description = view->findChild<QPlainTextEdit*>(QStringLiteral("description"));
    QTest::keyClicks(description, QStringLiteral("The board froze."));
    QTest::keyClick(description, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !backend.webApi().messages().isEmpty(); }));
    const QJsonObject sent = backend.webApi().messages().first().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("path")).toString(), QStringLiteral("linux: Help \u25B8 Report a Bug"));
    // The keys must be missing altogether; an empty name or address would fail here.
    EXPECT_FALSE(sent.contains(QStringLiteral("name")));
    EXPECT_FALSE(sent.contains(QStringLiteral("email")));
    auto* thanks = view->findChild<StyledLabel*>(QStringLiteral("thanks"));
    ASSERT_TRUE(waitUntil([thanks] { return thanks->isVisible(); }));
}
