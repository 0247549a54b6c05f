#include "settings/sync_section.h"

#include "account/account_fixture.h"
#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "model/bench_fixture.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/transport_error.h"
#include "platform/store/sqlite_database.h"
#include "relay/relay_devices.h"
#include "settings/account_sign_in.h"
#include "settings/phone_section.h"
#include "settings/problem_box.h"
#include "settings/settings_window.h"
#include "settings_fixture.h"
#include "settings/shown_widget.h"
#include "settings/sync_status_text.h"
#include "support/render_screens.h"
#include "ui/accent_button.h"
#include "ui/glyph_button.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using Kind = SupabaseAuth::Phase::Kind;

// The rows sit on both sides of each change of wording: 89 and 90 seconds, 3599 and 3600, 86399
// and 86400. Whole units are counted down, so 3599 seconds, which is 59 minutes and 59 seconds,
// reads as 59 minutes.
TEST(SyncStatusText, TellsHowLongAgoTheBenchSynced)
{
    // The sync time is fixed and the clock moves around it, so the dated rows read Mar 5 on
    // whatever day the test runs. The row 400 days later shows that the date carries no year.
    const QDateTime last(QDate(2026, 3, 5), QTime(12, 0));
    const struct {
        // None stands for a bench that never synced. A negative value puts the clock before the
        // sync, as after the computer's clock was set back; -30 still reads as a moment ago, not
        // as a negative age.
        std::optional<qint64> secondsAgo;
        QString text;
    } cases[] = {
        {std::nullopt, u"Not synced yet. The first one copies everything on this computer up."_s},
        {-30, u"Synced a moment ago."_s},
        {89, u"Synced a moment ago."_s},
        {90, u"Synced 1 minute ago."_s},
        {3599, u"Synced 59 minutes ago."_s},
        {3600, u"Synced 1 hour ago."_s},
        {86399, u"Synced 23 hours ago."_s},
        {86400, u"Synced Mar 5."_s},
        {86400 * 400, u"Synced Mar 5."_s},
    };
    for (const auto& [secondsAgo, text] : cases) {
        // Only whether there is a value decides if a sync time is passed; its size moves the
        // second argument. Without one the clock equals the fixed time, which the never-synced
        // text does not depend on.
        const std::optional<QDateTime> synced = secondsAgo ? std::optional(last) : std::nullopt;
        EXPECT_EQ(SyncStatusText::synced(synced, last.addSecs(secondsAgo.value_or(0))), text)
            << secondsAgo.value_or(-1);
    }
}

// The last three rows expect app 36 and tell two kinds of gap apart. From 34 or 35 only steps 035
// and 036 can be missing, so the text names what waits for them; from 33 an ordinary step is
// missing too, and the general advice returns.
TEST(SyncStatusText, SetsTheDatabaseAgainstTheBuild)
{
    using Tone = SyncStatusText::SchemaTone;
    const struct {
        // Two levels of absence: an empty outer value means nothing is known of the database and
        // gives no line, while an empty inner one means it has no ledger and gives a warning. The
        // second row therefore spells out the inner type, because a plain std::nullopt would empty
        // the outer level.
        std::optional<std::optional<qint64>> version;
        std::optional<Tone> tone;
        QString text;
        // Rows that leave this out are judged against 33, so 32 is behind, 33 is level and 34 is
        // ahead, which counts as current.
        qint64 needed = 33;
    } cases[] = {
        {std::nullopt, std::nullopt, {}},
        {std::optional<qint64>(), Tone::behind,
         u"The database has no migration ledger, so it is behind this build. Run the files in Supabase/ from 022 to "
         "33 in the SQL editor."_s},
        {32, Tone::behind,
         u"Database 32 \u00b7 app 33. Run the files in Supabase/ after 32 in the SQL editor, then sync again."_s},
        {33, Tone::current, u"Database 33 \u00b7 app 33"_s},
        {34, Tone::current, u"Database 34 \u00b7 app 33"_s},
        // Only the steps that make policies on the platform's tables are
        // missing: what waits for them, and the way when they are refused.
        {34, Tone::behind,
         u"Database 34 \u00b7 app 36. Everything syncs but attachments\u2019 files and the phone link. Run 035 "
         "and 036 in the SQL editor; if the platform refuses (\u201cmust be owner of table\u201d), make the policies "
         "listed there in the dashboard\u2019s policy editor, each as written, then run 035 and 036 again."_s,
         36},
        {35, Tone::behind,
         u"Database 35 \u00b7 app 36. Everything syncs but the phone link. Run 036 in the SQL editor; if the platform "
         "refuses (\u201cmust be owner of table\u201d), make the policies listed there in the dashboard\u2019s policy "
         "editor, each as written, then run 036 again."_s,
         36},
        {33, Tone::behind,
         u"Database 33 \u00b7 app 36. Run the files in Supabase/ after 33 in the SQL editor, then sync again."_s, 36},
    };
    for (const auto& [version, tone, text, needed] : cases) {
        const auto line = SyncStatusText::schema(version, needed);
        // A mismatch ends the test here, so inside the branch below a line implies a tone and
        // *tone has a value to read.
        ASSERT_EQ(line.has_value(), tone.has_value());
        if (line) {
            EXPECT_EQ(line->tone, *tone);
            EXPECT_EQ(line->text, text);
        }
    }
}

// The Account page's sign-in and sync section against the hosted account's
// stand-in, over a bench kept in a file, as the app keeps it.
class SyncSectionTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The bench is opened by its member initialiser, before SetUp runs, so this is the first
        // place where a failed opening can be reported.
        ASSERT_NE(bench, nullptr);
        // One project is enough to tell a kept bench from a cleared one:
        // ReplacesTheBenchOnlyWhenItIsCleared counts it as 1 or 0.
        bench->insert(ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::idea, QString(),
                                                 QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        // Written to the file now, so that a later clearing has a stored project to delete and not
        // just one in memory.
        ASSERT_TRUE(saveBench(*bench));
        (new QVBoxLayout(&window))->setContentsMargins(22, 22, 22, 22);
    }

    void open(std::unique_ptr<SupabaseAuth> session)
    {
        // The widgets made below are given *auth, so the session has to be in its final place
        // first.
        auth = std::move(session);
        window.layout()->addWidget(new AccountSignIn(*auth, wide, [this] {
            // Takes the place of the question put to the person before the bench is replaced: it
            // counts how often it was asked and answers with replaceAnswer, so no dialog blocks
            // the test.
            return new SyncSection(*auth, wide, *bench, [this](QWidget*) {
                ++asked;
                return replaceAnswer;
            });
        }));
        static_cast<QVBoxLayout*>(window.layout())->addStretch(1);
        window.resize(560, 520);
        window.show();
        // Key focus is read through QApplication::focusWidget(), which needs this window to be the
        // active one.
        window.activateWindow();
    }

    template <class Widget> Widget* shown(const QString& name) { return shownWidget<Widget>(window, name); }

    // Looks once and reports no failure, which makes it the one to use for checking that something
    // is gone. shown() would wait for the widget and fail the test when it stays away.
    bool isShown(const QString& name)
    {
        const QList<QWidget*> widgets = window.findChildren<QWidget*>(name);
        return std::ranges::any_of(widgets, [&](QWidget* widget) { return widget->isVisibleTo(&window); });
    }

    // Waits for the label through shown(), so use it for text that is expected to be there.
    QString label(const QString& name) { return shown<StyledLabel>(name)->text(); }

    void render(const QString& name)
    {
        renderScreens(window, u"sync"_s, name, [&](Theme theme, double scale) {
            wide.setThemePreference(theme == Theme::light ? ThemePreference::light : ThemePreference::dark);
            wide.setTextScale(scale);
            // Wrapped text grows taller at larger scales, so the window takes the height its
            // layout needs at 560 wide, but no less than 520.
            window.resize(560, std::max(520, window.layout()->totalHeightForWidth(560)));
        });
        // The look is put back after the last picture, so that what the test checks next does not
        // depend on which theme or scale was rendered last.
        wide.setThemePreference(ThemePreference::dark);
        wide.setTextScale(1.0);
    }

    // The order of these members matters. The folder comes first because the paths are built from
    // it, and the window comes after the bench, the settings and the session, so it is destroyed
    // before them, together with the widgets that refer to them.
    QTemporaryDir folder;
    const QString benchPath = folder.filePath(u"bench.store"_s);
    std::unique_ptr<ModelContext> bench = openBench(benchPath);
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    std::unique_ptr<SupabaseAuth> auth;
    QWidget window;
    TavrinSceneRoot root{window, wide};
    int asked = 0;
    bool replaceAnswer = true;
};

// Goes from the e-mail field to a requested sync without the mouse, then walks the signed-in view
// with Tab.
TEST_F(SyncSectionTest, SignsInByKeyboardAndAsksForTheFirstSync)
{
    open(makeAuth());
    render(u"signed-out"_s);
    QLineEdit* email = shown<QLineEdit>(u"email"_s);
    ASSERT_NE(email, nullptr);
    email->setFocus();
    // Blanks around the e-mail stay in the field but not in what is sent.
    QTest::keyClicks(email, u" "_s + QString::fromLatin1(AccountFixture::email) + u" "_s);
    QTest::keyClick(email, Qt::Key_Tab);
    QLineEdit* password = shown<QLineEdit>(u"password"_s);
    ASSERT_EQ(QApplication::focusWidget(), password);
    QTest::keyClicks(password, QString::fromLatin1(AccountFixture::password));
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::signedIn; }));
    EXPECT_EQ(wide.syncEmail(), QString::fromLatin1(AccountFixture::email));
    // Signing in is itself a request for a sync, which takes the counter from 0 to 1 before anyone
    // presses Sync now.
    EXPECT_EQ(wide.cloudToken(), 1);

    // Every control of the signed-in view takes the keyboard.
    AccentButton* syncNow = shown<AccentButton>(u"sync-now"_s);
    // These two bring up the controls that are otherwise hidden, use-this-bench and
    // dismiss-set-aside, so that the Tab walk below can meet them.
    wide.setBenchBelongsToAnotherAccount(true);
    wide.setStoreSetAsideAt(QDateTime::currentDateTimeUtc());
    QList<QWidget*> reached;
    syncNow->setFocus();
    // Eight steps leave room for other stops between the four named controls. Each holder of the
    // keyboard is noted before Tab moves on, so sync-now, where the walk starts, is counted as
    // well.
    for (int i = 0; i < 8; ++i) {
        reached.append(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const QString& name : {u"sync-now"_s, u"sign-out"_s, u"dismiss-set-aside"_s, u"use-this-bench"_s})
        EXPECT_TRUE(std::ranges::any_of(reached, [&](QWidget* widget) {
            // No widget may hold the keyboard at some step, which leaves a null entry in the list.
            return widget && widget->objectName() == name;
        })) << name.toStdString();
    QTest::keyClick(syncNow, Qt::Key_Space);
    EXPECT_EQ(wide.cloudToken(), 2);
}

// A first attempt runs into a server that does not answer, and a second one reaches the code.
// Widgets are looked up again after each phase, since a change of phase can rebuild the page.
TEST_F(SyncSectionTest, ShowsTheSignInOnItsWayAndTheSecondFactor)
{
    // The factor has to be enrolled before signing in, because it is what turns a right password
    // into needsCode and not signedIn.
    const auto factor = standIn->addTotpFactor(userID);
    open(makeAuth());
    // Holding back the answer keeps the session in signingIn long enough to be rendered, until the
    // client gives up by itself. The fault is spent on that attempt: the next one goes through
    // without it being lifted.
    standIn->inject("/auth/v1/token", AccountStandIn::Fault::hang);
    QLineEdit* email = shown<QLineEdit>(u"email"_s);
    email->setText(QString::fromLatin1(AccountFixture::email));
    shown<QLineEdit>(u"password"_s)->setText(QString::fromLatin1(AccountFixture::password));
    QTest::mouseClick(shown<AccentButton>(u"sign-in"_s), Qt::LeftButton);
    // Read without waiting: the press itself moves the phase, before any answer could arrive.
    ASSERT_EQ(auth->phase().kind, Kind::signingIn);
    render(u"signing-in"_s);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::failed; }));
    render(u"sign-in-failed"_s);

    // Just the password is entered again; the second attempt goes through with the e-mail given
    // before the failure.
    shown<QLineEdit>(u"password"_s)->setText(QString::fromLatin1(AccountFixture::password));
    QTest::mouseClick(shown<AccentButton>(u"sign-in"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::needsCode; }));
    EXPECT_EQ(wide.cloudToken(), 0) << "nothing syncs until the code is in";
    QLineEdit* code = shown<QLineEdit>(u"code"_s);
    AccentButton* verify = shown<AccentButton>(u"verify"_s);
    // Only digits stay, and only six of them.
    code->setFocus();
    // Of these nine characters the digits 1, 2, 3, 4 and 5 remain, one short of a whole code, so
    // both the button and Return must do nothing.
    QTest::keyClicks(code, u"12-ab 345"_s);
    EXPECT_EQ(code->text(), u"12345"_s);
    EXPECT_FALSE(verify->isEnabled());
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_FALSE(auth->isVerifying());
    // Setting the text bypasses typing, as a paste would arrive in one piece; the seventh digit is
    // cut off and the six that remain enable the button.
    code->setText(u"1234567"_s);
    EXPECT_EQ(code->text(), u"123456"_s);
    EXPECT_TRUE(verify->isEnabled());
    code->clear();
    render(u"second-factor"_s);
    // With no whole code, Tab goes past Continue to Sign out.
    QTest::keyClick(code, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), shown<QuietButton>(u"sign-out"_s));
    code->setFocus();

    // The code depends on the clock, so it is worked out right before it is sent and after the
    // slow rendering above.
    code->setText(QString::fromLatin1(SignedTokens::totpCode(factor.secret, QDateTime::currentSecsSinceEpoch())));
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::signedIn; }));
    EXPECT_EQ(wide.cloudToken(), 1);
    EXPECT_EQ(wide.packagesToken(), 1);
}

// The session is already signed in when the section opens, so no sign-in asks for a sync and the
// counter is still 0 until the button is pressed further down.
TEST_F(SyncSectionTest, FollowsTheSyncAndTheDatabase)
{
    open(signedIn());
    AccentButton* syncNow = shown<AccentButton>(u"sync-now"_s);
    ASSERT_TRUE(waitUntil([&] { return isShown(u"schema"_s); }));
    EXPECT_EQ(label(u"schema"_s), u"Database 36 \u00b7 app 36"_s);
    EXPECT_EQ(label(u"synced"_s), u"Not synced yet. The first one copies everything on this computer up."_s);
    EXPECT_FALSE(isShown(u"cloud-status"_s));

    wide.setIsCloudSyncing(true);
    wide.setCloudStatus(u"Pulled 12 tasks."_s);
    EXPECT_EQ(syncNow->title(), u"Syncing\u2026"_s);
    EXPECT_FALSE(syncNow->isEnabled());
    render(u"syncing"_s);

    wide.setIsCloudSyncing(false);
    // 200 seconds are 3 minutes and 20 seconds, which leaves 40 seconds for the test to run before
    // the text would turn to 4 minutes.
    wide.setLastCloudSyncAt(QDateTime::currentDateTimeUtc().addSecs(-200));
    EXPECT_EQ(syncNow->title(), u"Sync now"_s);
    EXPECT_EQ(label(u"synced"_s), u"Synced 3 minutes ago."_s);
    render(u"synced"_s);

    // A failed round reads in the failure colour under when the last one
    // went through, and the next that goes through in the sync's own.
    StyledLabel* status = shown<StyledLabel>(u"cloud-status"_s);
    const QString failed = TransportError{TransportError::Kind::refused, {}}.message();
    wide.setSyncTrouble(failed);
    wide.setCloudStatus(failed, AppWide::Sticky::yes);
    EXPECT_EQ(status->text(), failed);
    // Compared with the palette in force at the label, so the check holds in either theme.
    EXPECT_EQ(status->colour(), LookScope::of(status).palette.danger);
    render(u"failed"_s);
    wide.setSyncTrouble(std::nullopt);
    wide.setCloudStatus(u"Up to date."_s, AppWide::Sticky::yes);
    EXPECT_EQ(status->colour(), LookScope::of(status).palette.accent);

    // A sync asked for checks the database again; a check that fails hides
    // the line rather than keep an old answer.
    const qsizetype checks = requestsTo("/rest/v1/schema_migrations").size();
    standIn->inject("/rest/v1/schema_migrations", AccountStandIn::Fault::serverError);
    QTest::mouseClick(syncNow, Qt::LeftButton);
    EXPECT_EQ(wide.cloudToken(), 1);
    ASSERT_TRUE(waitUntil([&] { return !isShown(u"schema"_s); }));
    EXPECT_EQ(requestsTo("/rest/v1/schema_migrations").size(), checks + 1);

    QTest::mouseClick(shown<QuietButton>(u"sign-out"_s), Qt::LeftButton);
    EXPECT_EQ(auth->phase().kind, Kind::signedOut);
    EXPECT_NE(shown<QLineEdit>(u"email"_s), nullptr);
}

// On the whole Account page a failed round reads under the sync it belongs
// to, in the failure colour, above the phone's section; the profile's own
// failure at the foot of the page says that it is the profile's.
TEST_F(SyncSectionTest, TheAccountPageShowsAFailedRoundBesideItsSync)
{
    auth = signedIn();
    // This test builds the whole settings window and not the section alone, so the session is
    // handed over through AppWide and open() is not used.
    wide.setAccount(auth.get());
    // Makes the profile fail apart from the sync, so that the page has two failures to keep in
    // their own places.
    standIn->inject("/rest/v1/tavrin_profile", AccountStandIn::Fault::serverError);
    const QString failed = TransportError{TransportError::Kind::refused, {}}.message();
    wide.setLastCloudSyncAt(QDateTime::currentDateTimeUtc().addSecs(-100));
    wide.setSyncTrouble(failed);
    wide.setCloudStatus(failed, AppWide::Sticky::yes);
    // Declared before the window because the window is given a reference to it and must be
    // destroyed first.
    const std::unique_ptr<MacLink::RelayDevices> devices = MacLink::RelayDevices::standard({});
    SettingsWindow settings(SettingsEnvironment{.wide = wide,
                                                .context = *bench,
                                                .agentEndpoint = [] { return std::optional<AgentEndpoint>(); },
                                                .devices = *devices});
    new TavrinSceneRoot(settings, wide);
    settings.resize(716, 760);
    settings.show();
    settings.showPage(5);
    // Looked up anew at each poll, since the label need not exist yet when the page is first
    // shown.
    const auto profileLine = [&] { return settings.findChild<StyledLabel*>(u"profile-line"_s); };
    ASSERT_TRUE(waitUntil([&] { return profileLine() && profileLine()->isVisible() && profileLine()->text() != u"Reading your account\u2026"_s; }));
    EXPECT_TRUE(profileLine()->text().startsWith(u"Your account's profile could not be read: "_s))
        << profileLine()->text().toStdString();
    auto* status = settings.findChild<StyledLabel*>(u"cloud-status"_s);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), failed);
    EXPECT_EQ(status->colour(), LookScope::of(status).palette.danger);
    auto* phone = settings.findChild<PhoneSection*>();
    ASSERT_NE(phone, nullptr);
    // The two may sit in different parents, so both origins are mapped to the settings window
    // before comparing; the smaller y is the higher one.
    EXPECT_LT(status->mapTo(&settings, QPoint()).y(), phone->mapTo(&settings, QPoint()).y());
    renderThroughSettings(settings, wide, u"sync"_s, u"account-page-failed"_s);
    // Scrolls to the end so that the second picture shows the foot of the page, where the
    // profile's failure stands.
    for (QAbstractScrollArea* page : settings.findChildren<QAbstractScrollArea*>())
        if (page->isVisible())
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    renderThroughSettings(settings, wide, u"sync"_s, u"account-page-failed-foot"_s);
}

TEST_F(SyncSectionTest, DismissesTheSetAsideNoticeForGood)
{
    wide.setStoreSetAsideAt(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    open(signedIn());
    ASSERT_TRUE(waitUntil([&] { return isShown(u"dismiss-set-aside"_s); }));
    QTest::mouseClick(shown<GlyphButton>(u"dismiss-set-aside"_s), Qt::LeftButton);
    EXPECT_FALSE(isShown(u"dismiss-set-aside"_s));
    // With the stored key gone, and not just the notice hidden, a later start has nothing to bring
    // it back from.
    EXPECT_FALSE(defaults.contains(DefaultsKeys::storeSetAsideAt));
}

// A database whose only missing steps are the ones some platforms refuse
// says what waits for them and how to put them in place, in the warning
// colour, and the text fits the page in both looks and at the large scale.
TEST_F(SyncSectionTest, ADatabaseWithoutThePlatformPoliciesSaysWhatWaitsAndTheWay)
{
    // Removes 35 and 36 from the ledger, so the highest version left is 34 against the build's 36.
    // It must happen before open(), which reads the version.
    ASSERT_TRUE(standIn->database().value("delete from tavrbench.schema_migrations where version > 34"));
    open(signedIn());
    ASSERT_TRUE(waitUntil([&] { return isShown(u"schema"_s); }));
    EXPECT_TRUE(label(u"schema"_s).startsWith(
        u"Database 34 \u00b7 app 36. Everything syncs but attachments\u2019 files and the phone link."_s))
        << label(u"schema"_s).toStdString();
    EXPECT_EQ(shown<StyledLabel>(u"schema"_s)->colour(), SyncStatusText::behindAmber());
    render(u"policies-missing"_s);
}

// Taking the account's bench in place of this computer's: kept when the
// person says so, refused whole when the bench cannot be cleared, and
// otherwise an empty store whose next sync is a first one.
TEST_F(SyncSectionTest, ReplacesTheBenchOnlyWhenItIsCleared)
{
    // Gives the bench the traces of earlier syncing, with another user's id, so that a refused
    // replacement can be checked for leaving them equal and a successful one for emptying them.
    const CloudStore::Marks marks{.received = {{u"projects"_s, QDateTime::currentDateTimeUtc()}},
                                  .pushedFrom = QDateTime::currentDateTimeUtc(),
                                  .user = QUuid::createUuid()};
    wide.setCloudMarks(marks);
    wide.setLastCloudSyncAt(QDateTime::currentDateTimeUtc());
    wide.setBenchBelongsToAnotherAccount(true);
    open(signedIn());
    render(u"another-account"_s);

    // Counts anew at each call from the context the section works on, so it also shows whether a
    // failed clearing was undone in memory.
    const auto projects = [&] { return all<Project>(*bench).size(); };
    replaceAnswer = false;
    QTest::mouseClick(shown<QuietButton>(u"use-this-bench"_s), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(projects(), 1);
    EXPECT_EQ(wide.cloudMarks(), marks);
    EXPECT_TRUE(wide.benchBelongsToAnotherAccount());

    // Another connection holds the store's write lock, so the clearing
    // cannot be saved.
    replaceAnswer = true;
    auto other = SqliteDatabase::open(benchPath, SqliteDatabase::OpenMode::existingOnly);
    ASSERT_TRUE(other.has_value());
    // IMMEDIATE takes SQLite's write lock at once. A plain BEGIN would wait for the first write,
    // and the clearing could go through.
    ASSERT_TRUE((*other)->exec(u"BEGIN IMMEDIATE"_s).has_value());
    QTest::mouseClick(shown<QuietButton>(u"use-this-bench"_s), Qt::LeftButton);
    ASSERT_NE(shown<ProblemBox>(u"clear-problem"_s), nullptr);
    EXPECT_EQ(projects(), 1);
    EXPECT_EQ(wide.cloudMarks(), marks);
    EXPECT_TRUE(wide.lastCloudSyncAt().has_value());
    EXPECT_TRUE(wide.benchBelongsToAnotherAccount());
    EXPECT_EQ(wide.cloudToken(), 0) << "no first sync may meet the old bench";
    render(u"replace-failed"_s);
    // The lock must be gone before the next press, which is the same action with nothing in its
    // way.
    ASSERT_TRUE((*other)->exec(u"ROLLBACK"_s).has_value());

    QTest::mouseClick(shown<QuietButton>(u"use-this-bench"_s), Qt::LeftButton);
    EXPECT_EQ(projects(), 0);
    EXPECT_EQ(all<Category>(*bench).size(), SeedData::categories().size()) << "the next account gets the defaults";
    EXPECT_EQ(wide.cloudMarks(), CloudStore::Marks{});
    EXPECT_FALSE(wide.lastCloudSyncAt().has_value());
    EXPECT_FALSE(wide.benchBelongsToAnotherAccount());
    // The counter moves from 0 to 1 with this press alone: neither the refusal nor the failed
    // clearing asked for a sync.
    EXPECT_EQ(wide.cloudToken(), 1);
    EXPECT_FALSE(isShown(u"use-this-bench"_s));
    EXPECT_FALSE(isShown(u"clear-problem"_s));
    EXPECT_EQ(label(u"synced"_s), u"Not synced yet. The first one copies everything on this computer up."_s);
}

} // namespace
