#include "settings/tavrin_profile_section.h"

#include "account/account_fixture.h"
#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "platform/defaults.h"
#include "settings/tavrin_support_sheet.h"
#include "settings_fixture.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"
#include "ui/sunk_text_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = SupabaseAuth::Phase::Kind;

// The profile section over a signed-in session of the stand-in backend, in a
// window that takes the app-wide look as the settings window does.
class TavrinProfileSectionTest : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        // A skip or a fatal failure inside the base SetUp() ends only that function, so it has to
        // be asked about here before the window is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        (new QVBoxLayout(&window))->setContentsMargins(22, 22, 22, 22);
        window.resize(560, 620);
    }

    // Call it before open(), so that the row is there when the section reads the profile. A failed
    // insert ends only this helper; the calling test still goes on.
    void seedProfile(bool includePrerelease)
    {
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_profile",
                                        {QJsonObject{{u"id"_s, QString::fromLatin1(userID)},
                                                     {u"email"_s, QString::fromLatin1(email)},
                                                     {u"include_prerelease"_s, includePrerelease}}}));
    }

    // Builds the section over the current session and shows the window. It can be called again
    // once the former section has been deleted, and `section` then points to the new one.
    TavrinProfileSection* open()
    {
        section = new TavrinProfileSection(auth.get());
        // Adding it to the layout makes the window the section's parent, so the window deletes it
        // unless a test does so first.
        window.layout()->addWidget(section);
        static_cast<QVBoxLayout*>(window.layout())->addStretch(1);
        window.show();
        // A widget reports hasFocus() only in the active window, and the deletion test checks the
        // focus that way.
        QApplication::setActiveWindow(&window);
        return section;
    }

    template <class Widget> Widget* find(const QString& name) const { return window.findChild<Widget*>(name); }
    // A widget that does not exist counts as not shown, so a negative check holds whether the
    // section hid the widget or has none of that name.
    bool shown(const QString& name) const
    {
        QWidget* widget = find<QWidget>(name);
        // isVisibleTo() takes in hidden parents up to the window, but not whether the window
        // itself is on the screen.
        return widget && widget->isVisibleTo(&window);
    }
    StyledLabel* line() const { return find<StyledLabel>(u"profile-line"_s); }
    QCheckBox* prerelease() const { return find<QCheckBox>(u"include-prerelease"_s); }

    // The stored flag of the account's row, read behind the client's back.
    std::optional<QByteArray> storedPrerelease()
    {
        // The cast gives a boolean as "true" or "false", and the same query still works after the
        // UndecodableRow case has turned the column into text, where it gives "yes".
        auto value = standIn->database().value(
            "select include_prerelease::text from tavrbench.tavrin_profile where id = $1", {userID});
        return value ? *value : std::optional<QByteArray>();
    }

    void render(const QString& name) { renderThroughSettings(window, wide, u"settings"_s, name); }

    // The order of these members matters: the defaults live in the folder, the app-wide look reads
    // the defaults, and the scene root needs both window and look. They are destroyed in reverse,
    // so the window and the section it owns go before the look they use.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    QWidget window;
    TavrinSceneRoot root{window, wide};
    TavrinProfileSection* section = nullptr;
};

TEST_F(TavrinProfileSectionTest, ReadsTheProfileAndHidesWhenSignedOut)
{
    seedProfile(false);
    open();
    // The support button comes only with a profile that was read, so it marks the end of the first
    // read.
    ASSERT_TRUE(waitUntil([&] { return shown(u"support"_s); }));
    EXPECT_FALSE(shown(u"profile-line"_s));
    EXPECT_FALSE(prerelease()->isChecked());
    EXPECT_TRUE(shown(u"delete-account"_s));
    EXPECT_FALSE(shown(u"confirm-delete"_s));
    render(u"profile-section"_s);

    // Taken after the first read has ended, so that a further request after the sign-out would
    // show as a higher count.
    const qsizetype reads = requestsTo("/rest/v1/tavrin_profile").size();
    auth->signOut();
    ASSERT_TRUE(waitUntil([&] { return !shown(u"support"_s); }));
    EXPECT_FALSE(shown(u"profile-line"_s));
    // Gives a read queued by the sign-out the chance to go out before the requests are counted
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("/rest/v1/tavrin_profile").size(), reads) << "signed out, nothing is read";
}

// What a read that gives no profile shows: the plain line, in the dimmed ink
// when there is simply no row and in the danger colour when the read failed;
// nothing is written back.
struct ProfileReadCase {
    const char* name;
    // Runs before open(), while no request for the profile has been made by the section.
    std::function<void(AccountStandIn&, const QByteArray& userID)> arrange;
    // The whole text of the line when the read went through but found no row; nullopt stands for a
    // failed read, of which only the start of the text is checked.
    std::optional<QString> expected;
    // The row's stored flag afterwards, as text.
    std::optional<QByteArray> stored;
};

// GoogleTest finds this by overload and prints the case's name in its messages, instead of the raw
// bytes of the struct.
void PrintTo(const ProfileReadCase& c, std::ostream* out)
{
    *out << c.name;
}

// The parameter comes through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ProfileReadTest : public TavrinProfileSectionTest, public testing::WithParamInterface<ProfileReadCase> {};

TEST_P(ProfileReadTest, AReadThatGivesNoProfileSaysSoPlainlyAndWritesNothing)
{
    GetParam().arrange(*standIn, userID);
    open();
    // The line is already visible while the read runs, so waiting for visibility alone could stop
    // at the text that says it is reading.
    ASSERT_TRUE(
        waitUntil([&] { return shown(u"profile-line"_s) && line()->text() != u"Reading your account\u2026"_s; }));
    EXPECT_FALSE(shown(u"support"_s));
    // The palette is taken from the label's own look, so the colours compared are the ones in
    // force where it stands.
    const Palette palette = LookScope::of(line()).palette;
    // NoRow has an expected text and so must be dim; UndecodableRow and ServerError have none and
    // must be in the danger colour.
    EXPECT_EQ(line()->colour(), GetParam().expected ? palette.dim : palette.danger) << line()->text().toStdString();
    if (GetParam().expected)
        EXPECT_EQ(line()->text(), *GetParam().expected);
    else
        EXPECT_TRUE(line()->text().startsWith(u"Your account's profile could not be read: "_s))
            << line()->text().toStdString();
    for (const auto& request : requestsTo("/rest/v1/tavrin_profile"))
        EXPECT_EQ(request.method, "GET") << "a read never writes";
    EXPECT_EQ(storedPrerelease(), GetParam().stored);
}

// The last argument turns each case's name into the test's suffix, so the names must differ and
// hold only characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(
    Reads, ProfileReadTest,
    testing::Values(
        ProfileReadCase{"NoRow", [](AccountStandIn&, const QByteArray&) {}, u"Nothing read yet."_s, std::nullopt},
        // The owner changed the column's type, so the row no longer decodes.
        ProfileReadCase{"UndecodableRow",
                        [](AccountStandIn& standIn, const QByteArray& userID) {
                            // The row goes in while the column is still boolean. The change of
                            // type below then turns its true into 'yes', which is the stored text
                            // this case expects.
                            ASSERT_TRUE(standIn.insertRows(userID, "tavrin_profile",
                                                           {QJsonObject{{u"id"_s, QString::fromLatin1(userID)},
                                                                        {u"include_prerelease"_s, true}}}));
                            ASSERT_TRUE(standIn.database().value(
                                "alter table tavrbench.tavrin_profile alter column include_prerelease type text "
                                "using (case when include_prerelease then 'yes' else 'no' end)"));
                        },
                        std::nullopt, QByteArray("yes")},
        ProfileReadCase{"ServerError",
                        [](AccountStandIn& standIn, const QByteArray&) {
                            // No row is seeded here, so the stored flag is nullopt as in NoRow;
                            // the fault alone makes the difference between an empty answer and a
                            // failed one.
                            standIn.inject("/rest/v1/tavrin_profile", AccountStandIn::Fault::serverError);
                        },
                        std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<ProfileReadCase>& info) { return std::string(info.param.name); });

TEST_F(TavrinProfileSectionTest, ThePreReleaseSwitchShowsANewValueOnlyOnceTheBackendTookIt)
{
    seedProfile(false);
    open();
    ASSERT_TRUE(waitUntil([&] { return shown(u"include-prerelease"_s); }));
    prerelease()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(prerelease(), Qt::Key_Space);
    // Checked straight after the key press, before a wait lets the backend's answer in: the box
    // must still show the old value.
    EXPECT_FALSE(prerelease()->isChecked()) << "not yet accepted";
    EXPECT_FALSE(prerelease()->isEnabled()) << "one write at a time";
    // The box is disabled for as long as the write runs, so being enabled again means that the
    // answer has been dealt with.
    ASSERT_TRUE(waitUntil([&] { return prerelease()->isEnabled(); }));
    EXPECT_TRUE(prerelease()->isChecked());
    EXPECT_EQ(storedPrerelease(), QByteArray("true"));

    // A refused write leaves the stored value and the switch as they were.
    standIn->inject("/rest/v1/tavrin_profile", AccountStandIn::Fault::serverError);
    QTest::keyClick(prerelease(), Qt::Key_Space);
    // The box is checked both before this press and after the refusal, so its value cannot tell
    // when the answer came; the message can.
    ASSERT_TRUE(waitUntil([&] { return shown(u"profile-problem"_s); }));
    EXPECT_TRUE(prerelease()->isChecked());
    EXPECT_TRUE(prerelease()->isEnabled());
    EXPECT_EQ(storedPrerelease(), QByteArray("true"));
}

TEST_F(TavrinProfileSectionTest, DeletingTheAccountAsksFirstThenSignsOut)
{
    seedProfile(false);
    open();
    ASSERT_TRUE(waitUntil([&] { return shown(u"delete-account"_s); }));
    auto* remove = find<QuietButton>(u"delete-account"_s);
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    // There is no wait, because the confirmation must be up by the time the key press returns.
    ASSERT_TRUE(shown(u"confirm-delete"_s));
    auto* confirm = find<TitledButton>(u"confirm-delete"_s);
    EXPECT_TRUE(confirm->hasFocus()) << "the keyboard goes on to the confirmation";
    render(u"profile-section-confirm-delete"_s);

    // A refused deletion leaves the confirmation up, ready again.
    standIn->inject("/api/account/delete", AccountStandIn::Fault::serverError);
    QTest::keyClick(confirm, Qt::Key_Space);
    EXPECT_EQ(confirm->title(), u"Deleting\u2026"_s);
    // The button is disabled while the request runs, so this waits for the refusal. The session
    // must outlast it, as the check of the phase below shows.
    ASSERT_TRUE(waitUntil([&] { return confirm->isEnabled(); }));
    EXPECT_TRUE(shown(u"profile-problem"_s));
    EXPECT_TRUE(shown(u"confirm-delete"_s));
    EXPECT_EQ(auth->phase().kind, Kind::signedIn);

    // Cancel while the deletion runs returns the row at once; the deletion
    // still ends in a sign-out, with nothing left to show.
    QTest::keyClick(confirm, Qt::Key_Space);
    // The new attempt takes away the message of the one before at once, without waiting for its
    // own result.
    EXPECT_FALSE(shown(u"profile-problem"_s));
    QTest::keyClick(find<QuietButton>(u"cancel-delete"_s), Qt::Key_Space);
    EXPECT_TRUE(shown(u"delete-account"_s));
    // Cancelling only brought the row back; the request was already out, and its success still
    // ends the session.
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::signedOut; }));
    EXPECT_FALSE(shown(u"support"_s));
    EXPECT_FALSE(shown(u"profile-line"_s));
    // The sign-out must also clear the saved token, not just the phase held in memory.
    EXPECT_FALSE(storedRefreshToken());
    // count(*) gives one row even when nothing matches, so a deleted user reads as "0" and not as
    // a missing value.
    auto users = standIn->database().value("select count(*)::text from auth.users where id = $1", {userID});
    ASSERT_TRUE(users);
    EXPECT_EQ(*users, QByteArray("0"));
}

TEST_F(TavrinProfileSectionTest, TheSupportSheetSendsWhatWasTypedAndNamesTheReplyAddress)
{
    seedProfile(false);
    open();
    ASSERT_TRUE(waitUntil([&] { return shown(u"support"_s); }));
    QTest::keyClick(find<OutlineButton>(u"support"_s), Qt::Key_Space);
    TavrinSupportSheet* sheet = section->supportSheet();
    ASSERT_NE(sheet, nullptr);
    auto* send = sheet->findChild<AccentButton*>(u"send"_s);
    auto* message = sheet->findChild<SunkTextEdit*>(u"message"_s);
    auto* topic = sheet->findChild<QComboBox*>(u"topic"_s);
    EXPECT_EQ(topic->currentData().toString(), u"general"_s);

    message->setFocus();
    message->insertPlainText(u"  \n "_s);
    EXPECT_FALSE(send->isEnabled()) << "only blanks";
    // The text goes in at the cursor, behind the blanks typed before. The message checked at the
    // end keeps those blanks and the closing line breaks, so nothing is trimmed on the way.
    message->insertPlainText(u"The scan misses my monorepo.\n\n"_s);
    EXPECT_TRUE(send->isEnabled());
    window.resize(860, 720);
    render(u"support-sheet"_s);

    // Choosing a topic by the keyboard, then sending; what goes is what the
    // form held when Send was pressed.
    topic->setFocus();
    // The topic starts at "general", and each Down moves on by one entry, so three presses reach
    // the feature request.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(topic, Qt::Key_Down);
    EXPECT_EQ(topic->currentText(), u"Request a feature"_s);
    QTest::keyClick(send, Qt::Key_Space);
    EXPECT_EQ(send->title(), u"Sending\u2026"_s);
    EXPECT_FALSE(send->isEnabled());
    topic->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([&] { return sheet->sent(); }));
    ASSERT_EQ(standIn->webApi().messages().size(), 1);
    const QJsonObject sent = standIn->webApi().messages()[0].toObject();
    EXPECT_EQ(sent.value(u"topic"_s).toString(), u"feature"_s);
    EXPECT_EQ(sent.value(u"message"_s).toString(), u"  \n The scan misses my monorepo.\n\n"_s);
    EXPECT_EQ(sent.value(u"path"_s).toString(), u"tavrbench"_s);
    // The sheet names the reply address to the user, but the request body does not carry it.
    EXPECT_FALSE(sent.contains(u"email"_s));
    EXPECT_EQ(sheet->findChild<StyledLabel*>(u"sent"_s)->text(), u"Sent. Replies go to ada@example.com."_s);
    // The button named "leave" stays the same object after sending; what changes is its title.
    EXPECT_EQ(sheet->findChild<QuietButton*>(u"leave"_s)->title(), u"Done"_s);
    render(u"support-sheet-sent"_s);
    QTest::keyClick(sheet->findChild<QuietButton*>(u"leave"_s), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return section->supportSheet() == nullptr; }));
}

TEST_F(TavrinProfileSectionTest, ARefusedMessageKeepsTheFormAndCancelDoesNotStopOneOnItsWay)
{
    seedProfile(false);
    open();
    ASSERT_TRUE(waitUntil([&] { return shown(u"support"_s); }));
    // Reads `section` anew at each call, so it goes on working after the section is replaced
    // further down.
    const auto openSheet = [&] {
        QTest::keyClick(find<OutlineButton>(u"support"_s), Qt::Key_Space);
        return section->supportSheet();
    };
    // Cancel while sending closes the sheet at once, and the settings window
    // may close too: the message still arrives.
    TavrinSupportSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->findChild<SunkTextEdit*>(u"message"_s), u"first"_s);
    QTest::keyClick(sheet->findChild<AccentButton*>(u"send"_s), Qt::Key_Space);
    QTest::keyClick(sheet->findChild<QuietButton*>(u"leave"_s), Qt::Key_Space);
    // The section lets go of the sheet at once, while the sheet object itself is still alive and
    // is deleted next.
    EXPECT_EQ(section->supportSheet(), nullptr);
    delete sheet;
    delete section;
    ASSERT_TRUE(waitUntil([&] { return standIn->webApi().messages().size() == 1; }));
    open();
    ASSERT_TRUE(waitUntil([&] { return shown(u"support"_s); }));

    // The backend takes three; the fourth is refused in the service's words.
    for (int i = 0; i < 2; ++i) {
        sheet = openSheet();
        QTest::keyClicks(sheet->findChild<SunkTextEdit*>(u"message"_s), u"more"_s);
        QTest::keyClick(sheet->findChild<AccentButton*>(u"send"_s), Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return sheet->sent(); }));
        sheet->dismiss();
        // The next press must wait for this, or openSheet() could hand back the sheet that is
        // still closing.
        ASSERT_TRUE(waitUntil([&] { return section->supportSheet() == nullptr; }));
    }
    sheet = openSheet();
    auto* message = sheet->findChild<SunkTextEdit*>(u"message"_s);
    QTest::keyClicks(message, u"one too many"_s);
    QTest::keyClick(sheet->findChild<AccentButton*>(u"send"_s), Qt::Key_Space);
    // The label exists in the sheet before there is a problem, only hidden, so it can be looked up
    // ahead of the answer.
    auto* problem = sheet->findChild<StyledLabel*>(u"support-problem"_s);
    ASSERT_TRUE(waitUntil([&] { return problem->isVisibleTo(sheet); }));
    EXPECT_EQ(problem->text(), u"Tavrin takes three messages every ten minutes. Try again in a few minutes."_s);
    EXPECT_EQ(message->toPlainText(), u"one too many"_s);
    EXPECT_TRUE(sheet->findChild<AccentButton*>(u"send"_s)->isEnabled());
    EXPECT_FALSE(sheet->sent());
}

} // namespace
