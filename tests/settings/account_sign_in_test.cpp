/*
 * Drives the account page with typed keys and clicks, and checks both the phase SupabaseAuth
 * reaches and what the window then shows. The main test walks one session in order, from a wrong
 * password through the right one, a wrong code and the right code to signing out, so each step
 * depends on the state the last one left. Replies come through the event loop, which is why steps
 * that ask the server wait on the phase or on a message. A separate test builds the page with no
 * backend set.
 */
#include "settings/account_sign_in.h"

#include "account/account_fixture.h"
#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "model/bench_fixture.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "settings/copyable_snippet.h"
#include "settings/problem_box.h"
#include "settings/shown_widget.h"
#include "settings/sync_section.h"
#include "support/account/signed_tokens.h"
#include "support/contrast.h"
#include "support/render_screens.h"
#include "ui/accent_button.h"
#include "ui/styled_label.h"
#include "ui/quiet_button.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Kind = SupabaseAuth::Phase::Kind;

// The Account page's sign-in against the hosted account's stand-in, whose
// user has a second factor.
class AccountSignInTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The factor has to exist before the first sign-in, or the right password would not lead
        // to the code step.
        factor = standIn->addTotpFactor(userID);
        auth = makeAuth();
        (new QVBoxLayout(&window))->setContentsMargins(22, 22, 22, 22);
        // Adding the page to the layout makes the window its parent, and the window deletes it.
        signIn = new AccountSignIn(*auth, wide, [this] { return new SyncSection(*auth, wide, *bench); });
        window.layout()->addWidget(signIn);
        static_cast<QVBoxLayout*>(window.layout())->addStretch(1);
        window.resize(560, 360);
        window.show();
    }

    template <class Widget> Widget* shown(const QString& name) { return shownWidget<Widget>(window, name); }

    void type(const QString& field, const QString& text)
    {
        QLineEdit* edit = shown<QLineEdit>(field);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Selecting the old text first makes the typed keys replace it instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    void render(const QString& name)
    {
        renderScreens(window, u"settings"_qs, name, [&](Theme theme, double scale) {
            wide.setThemePreference(theme == Theme::light ? ThemePreference::light : ThemePreference::dark);
            wide.setTextScale(scale);
        });
    }

    // Members are destroyed from the last to the first. The window stands after the defaults,
    // wide, bench and auth, so the page inside it goes before the objects it holds references to.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_qs)};
    AppWide wide{defaults};
    std::unique_ptr<ModelContext> bench = openBench();
    AccountStandIn::Factor factor;
    std::unique_ptr<SupabaseAuth> auth;
    QWidget window;
    TavrinSceneRoot root{window, wide};
    AccountSignIn* signIn = nullptr;
};

// What is typed into the fields starts well clear of their edge.
TEST_F(AccountSignInTest, TheFieldsTextStandsClearOfTheirEdge)
{
    type(u"email"_qs, u"MMMM"_qs);
    QLineEdit* field = shown<QLineEdit>(u"email"_qs);
    ASSERT_NE(field, nullptr);
    // Without focus the field paints no text caret that the scan below could take for a stroke.
    field->clearFocus();
    const QImage painted = field->grab().toImage();
    const int middle = painted.height() / 2;
    // The field's ground, where no text is, at the far end of the row.
    const QColor ground = painted.pixelColor(painted.width() - 12, middle);
    // Stays at -1 until a stroke is found; the outer loop tests it, because the break leaves just
    // the inner one.
    int inked = -1;
    // Past the frame, the first column where the text's strokes show.
    for (int x = 3; x < painted.width() / 2 && inked < 0; ++x)
        for (int y = 2; y < painted.height() - 2; ++y)
            if (contrast(painted.pixelColor(x, y), ground) > 2.0) {
                inked = x;
                break;
            }
    ASSERT_GT(inked, 0) << "no text drawn";
    // Columns are counted in device pixels and the limit is in logical ones: at a ratio of 2,
    // column 14 gives 7.0 and passes, column 13 gives 6.5 and fails.
    EXPECT_GE(inked / painted.devicePixelRatio(), 7.0);
}

TEST_F(AccountSignInTest, SignsInWithTheSecondFactorAndOut)
{
    type(u"email"_qs, QString::fromLatin1(email));
    type(u"password"_qs, u"wrong password"_qs);
    QTest::keyClick(shown<QLineEdit>(u"password"_qs), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::failed; }));
    ProblemBox* problem = shown<ProblemBox>({});
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->text(), auth->phase().message);
    render(u"account-sign-in-failed"_qs);

    // The e-mail stays for the next try; the password does not.
    EXPECT_EQ(shown<QLineEdit>(u"email"_qs)->text(), QString::fromLatin1(email));
    EXPECT_TRUE(shown<QLineEdit>(u"password"_qs)->text().isEmpty());
    type(u"password"_qs, QString::fromLatin1(password));
    // The first try went by the Return key and this one goes by the button, so both ways of
    // submitting are covered.
    QTest::mouseClick(shown<AccentButton>(u"sign-in"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::needsCode; }));
    ASSERT_NE(shown<QLineEdit>(u"code"_qs), nullptr);
    render(u"account-code"_qs);

    // A wrong code says so and keeps the session waiting for the right one.
    const QByteArray right = SignedTokens::totpCode(factor.secret, QDateTime::currentSecsSinceEpoch());
    // Picks a code that is sure to differ from the one just computed: 000000, or 111111 if the
    // right one happens to be 000000.
    type(u"code"_qs, right == "000000" ? u"111111"_qs : u"000000"_qs);
    QTest::keyClick(shown<QLineEdit>(u"code"_qs), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        // Looks through the boxes for a visible one with this exact text, since the window may
        // hold more than one.
        const QList<ProblemBox*> boxes = window.findChildren<ProblemBox*>();
        return std::ranges::any_of(boxes, [&](ProblemBox* box) {
            return box->isVisibleTo(&window) &&
                   box->text() == u"That code didn't work. Try the one your app shows now."_qs;
        });
    }));
    EXPECT_EQ(auth->phase().kind, Kind::needsCode);
    // Blanks and letters keep the problem up; a digit of the next code takes
    // it away.
    ProblemBox* codeProblem = shown<ProblemBox>({});
    QTest::keyClicks(shown<QLineEdit>(u"code"_qs), u" x"_qs);
    EXPECT_TRUE(codeProblem->isVisibleTo(&window));
    QTest::keyClicks(shown<QLineEdit>(u"code"_qs), u"4"_qs);
    EXPECT_FALSE(codeProblem->isVisibleTo(&window));

    // The code is computed again because it depends on the time, and typing it replaces the digits
    // left in the field.
    type(u"code"_qs, QString::fromLatin1(SignedTokens::totpCode(factor.secret, QDateTime::currentSecsSinceEpoch())));
    QTest::mouseClick(shown<AccentButton>(u"verify"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::signedIn; }));
    ASSERT_NE(shown<QuietButton>(u"sign-out"_qs), nullptr);
    EXPECT_EQ(wide.syncEmail(), QString::fromLatin1(email));
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::syncEmail), QString::fromLatin1(email));
    // The level in the token shows that the session passed the second factor, not just the
    // password.
    EXPECT_EQ(SupabaseAuth::assuranceLevel(*auth->accessToken()), u"aal2"_qs);
    // The password is nowhere on the page.
    for (QLineEdit* field : window.findChildren<QLineEdit*>())
        EXPECT_FALSE(field->text().contains(QString::fromLatin1(password)));
    render(u"account-signed-in"_qs);

    QTest::mouseClick(shown<QuietButton>(u"sign-out"_qs), Qt::LeftButton);
    // There is no wait here: signing out must change the phase and clear the stored token within
    // the click itself.
    EXPECT_EQ(auth->phase().kind, Kind::signedOut);
    EXPECT_EQ(storedRefreshToken(), std::nullopt);
    ASSERT_NE(shown<QLineEdit>(u"email"_qs), nullptr);
    EXPECT_EQ(shown<QLineEdit>(u"email"_qs)->text(), QString::fromLatin1(email));
}

// A build with no hosted backend set says so before anything is typed, and
// names the settings that set one and the file they go in.
TEST(AccountSignInWithoutBackend, SaysAtOnceThatThereIsNothingToSignInToAndWhatSetsIt)
{
    requireSecretService();
    // A skip inside the helper returns from the helper alone, so the test has to leave by itself.
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure())
        return;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_qs)};
    AppWide wide{defaults};
    HTTPTransport transport;
    // The settings file is new and holds nothing, so the configuration read from it names no
    // backend.
    SupabaseAuth auth(BackendConfig::fromSettings(defaults), TokenStore(freshTestKeychain()), transport, std::nullopt);
    QWidget window;
    TavrinSceneRoot root{window, wide};
    (new QVBoxLayout(&window))->setContentsMargins(22, 22, 22, 22);
    window.layout()->addWidget(new AccountSignIn(auth, wide, [] { return new QWidget; }));
    static_cast<QVBoxLayout*>(window.layout())->addStretch(1);
    window.resize(560, 360);
    window.show();

    EXPECT_TRUE(window.findChildren<QLineEdit*>().isEmpty()) << "no password is asked for nothing";
    auto* keys = shownWidget<CopyableSnippet>(window, u"backend-keys"_qs);
    ASSERT_NE(keys, nullptr);
    // The keys come with empty values, ready to be copied into the file and filled in.
    EXPECT_EQ(keys->text(), u"supabaseURL=\nsupabaseAnonKey=\ntavrinSiteURL="_qs);
    QStringList said;
    for (const StyledLabel* label : window.findChildren<StyledLabel*>())
        said.append(label->text());
    // The path may stand in whichever label, so their texts are joined before the search.
    EXPECT_TRUE(said.join(u' ').contains(defaults.filePath())) << said.join(u'|').toStdString();
    renderScreens(window, u"settings"_qs, u"account-no-backend"_qs, [&](Theme theme, double scale) {
        wide.setThemePreference(theme == Theme::light ? ThemePreference::light : ThemePreference::dark);
        wide.setTextScale(scale);
    });
}

} // namespace
