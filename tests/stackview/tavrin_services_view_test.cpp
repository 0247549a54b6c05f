/*
 * Drives the services screen through its widgets and checks what it shows, what it writes to the
 * account and when it reads again. Rows go into the local account's table, readStack() brings them
 * into the caches, and checkAll() hands the cached rows to the app-wide watch, which asks the
 * loopback feeds for levels. The screen built by open() shows the cards from the caches and their
 * levels from the watch, so rows and feed answers are set up before the step that reads them.
 * Dragging runs the other way: a drop sends PATCH requests, then the refresh action reads the rows
 * back. The last test needs none of this and calls the reordering function directly.
 */
#include "sheet_fixture.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/cache_schema.h"
#include "model/tavrin_service.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "stackview/add_service.h"
#include "stackview/service_card.h"
#include "stackview/signed_out_stack.h"
#include "stackview/tavrin_services_view.h"
#include "stackview/tool_button.h"
#include "status/watched_services.h"
#include "ui/accent_button.h"
#include "ui/colour_dot.h"
#include "ui/kit_button.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include "support/status_feed_documents.h"
#include "support/status_feed_stand_in.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The services screen over the account's stand-in: the watched platforms are
// the account's rows read into the caches, their feeds are loopback stand-ins
// the app-wide watch reads, and the stack's refresh reads the rows again.
class TavrinServicesViewTest : public SheetFixture {
protected:
    // An ASSERT that fails inside the base SetUp() returns only from that function, and a skip
    // there doesn't stop this one either. Both are therefore asked about before the caches are
    // opened.
    void SetUp() override
    {
        SheetFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        caches = openCaches();
        ASSERT_TRUE(caches);
        feeds.pointAt(defaults);
    }

    // Rows of the account's services table, in this order of `sort_order`.
    void watch(const QList<std::pair<QString, int>>& platforms)
    {
        QJsonArray rows;
        for (const auto& [id, order] : platforms)
            rows.append(QJsonObject{{u"service_id"_s, id}, {u"sort_order"_s, order}});
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_services", rows));
        readStack();
    }

    // The count goes up before the read, so a failed read counts too. Because open() installs this
    // same function as the refresh action, `reads` covers the screen's own refreshes as well as
    // the test's calls; tests compare it before and after.
    void readStack()
    {
        ++reads;
        ASSERT_TRUE(run<TavrinClient::StackCounts>(
            [&](TavrinClient& client, QObject* context, auto done) { client.readStack(*caches, context, done); }));
    }

    // What the bench does: the watch follows the cached rows and checks.
    void checkAll()
    {
        // The set of platforms is given before the check so that the round covers the rows now in
        // the caches. A test that changes rows has to call readStack() first, as watch() does.
        wide.serviceWatch().setWatched(watchedServices(*caches));
        wide.serviceWatch().check();
        ASSERT_TRUE(waitUntil([&] { return !wide.serviceWatch().isChecking(); }));
    }

    // No value means the screen isn't narrowed at all, while an empty set narrows it to no project
    // and leaves no cards. The two must not be merged into one default.
    void open(std::optional<QSet<QString>> projects = std::nullopt)
    {
        AccountEnvironment shared = environment();
        // The refresh action is replaced before the environment goes to the view, so that a
        // refresh after a reorder passes through readStack() and is counted.
        shared.actions.refresh = [this] { readStack(); };
        view = std::make_unique<TavrinServicesView>(
            state, *caches, shared,
            TavrinServicesView::Hooks{.openSettings = [this] { ++settingsOpened; },
                                      .platformOverlay =
                                          [this](const ServiceSnapshot& platform,
                                                 const std::optional<ServiceState>& state,
                                                 std::function<void()> onDismiss, QWidget* parent) {
                                              // A plain widget that takes the place of the
                                              // platform's real overlay. The object name says
                                              // which kind of overlay is up, and the accessible
                                              // name carries the service id, so tests can
                                              // recognise it from view->overlay() alone.
                                              auto* overlay = new QWidget(parent);
                                              overlay->setObjectName(u"platformOverlay"_s);
                                              overlay->setAccessibleName(platform.serviceID);
                                              openedStates.append(state);
                                              // The widget has no way to close itself; the test
                                              // keeps the callback and calls it where a user would
                                              // dismiss the overlay.
                                              dismissOverlay = std::move(onDismiss);
                                              return overlay;
                                          }},
            std::move(projects), &window);
        // Both the window and the view are shown because isVisible() is true in Qt only when every
        // ancestor is shown too. Without this, the visibility checks in the tests would fail for
        // widgets the view does mean to show.
        view->resize(window.size());
        window.show();
        view->show();
    }

    // Names come from the catalog by id, in the order of view->cards(), so this checks which
    // platforms are shown and their order in one comparison: the id `github` reads as GitHub.
    QStringList cardNames() const
    {
        QStringList names;
        for (const ServiceCard* card : view->cards())
            names.append(ServiceDef::forID(card->snapshot().serviceID).name);
        return names;
    }

    // Gives null when no shown card has that catalog name. Callers use the result straight away,
    // so they may only ask for cards the test has put on screen.
    ServiceCard* card(const QString& name) const
    {
        for (ServiceCard* shown : view->cards())
            if (ServiceDef::forID(shown->snapshot().serviceID).name == name)
                return shown;
        return nullptr;
    }

    // A drag of `from` let go on `onto`, as the cards take it.
    void drag(const QString& from, const QString& onto)
    {
        // The drag is begun on the view's state directly, so no QDrag runs and the test keeps
        // control between the events. The dragged card's id travels as the mime text.
        view->state().startDrag(card(from)->snapshot());
        QMimeData mime;
        mime.setText(card(from)->snapshot().serviceID);
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card(onto), &enter);
        // A drop event starts out ignored in Qt, so an accepted one proves the card's handler took
        // it. The enter has to come before the drop, since entering a card is what moves the
        // dragged one in the shown order.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card(onto), &drop);
    }

    // Counts every PATCH on the services table since the account began recording, including
    // refused ones. Tests with more than one move therefore take the difference from a count made
    // just before the move.
    qsizetype orderWrites() const
    {
        return std::ranges::count_if(standIn->requests(), [](const LoopbackHttpServer::Request& request) {
            return request.method == "PATCH" && request.path() == "/rest/v1/tavrin_services";
        });
    }

    void renderView(const QString& name) { renderScreens(*view, u"services"_s, name, &window); }

    // Declaration order matters from here on: the settings file needs the directory, the app-wide
    // objects need the settings, and the state needs the app-wide objects. Members are destroyed
    // in reverse, so the view, which holds references to the state and caches, goes before them.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    std::unique_ptr<ModelContext> caches;
    StatusFeedStandIn feeds{{u"github"_s, u"stripe"_s, u"aws"_s, u"vercel"_s, u"npm"_s, u"slack"_s}};
    // The view is also a child of the inherited window. Being a member of the derived class it is
    // deleted first and takes itself off the window's child list, so it isn't deleted twice.
    std::unique_ptr<TavrinServicesView> view;
    int reads = 0;
    int settingsOpened = 0;
    // One entry for each opened platform overlay, holding the state the screen passed along with
    // it.
    QList<std::optional<ServiceState>> openedStates;
    std::function<void()> dismissOverlay;
};

TEST_F(TavrinServicesViewTest, WithNothingWatchedTheEmptyStateOffersTheFirstPlatform)
{
    open();
    EXPECT_EQ(view->title()->text(), u"Nothing watched"_s);
    // Nothing watched is no state of health: neither teal nor green.
    EXPECT_EQ(view->worstDot()->colour(), view->look().palette.dim);
    EXPECT_FALSE(view->checked()->isVisible());
    ASSERT_NE(view->addButton(), nullptr);
    EXPECT_EQ(view->addButton()->toolTip(), u"Watch another platform"_s);
    EXPECT_EQ(view->checkButton()->toolTip(), u"Check every status page again"_s);
    auto* first = view->findChild<AccentButton*>(u"servicesWatchFirst"_s);
    ASSERT_TRUE(first && first->isVisible());
    EXPECT_FALSE(view->findChild<SignedOutStack*>()->isVisible());
    renderView(u"empty"_s);

    // The keyboard alone opens the add sheet from the empty state.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_TRUE(qobject_cast<AddService*>(view->overlay()));
    // With nothing watched the whole catalog is on offer, 26 platforms. Adding to the catalog
    // changes this number and the 24 expected further down, where two are watched.
    EXPECT_EQ(qobject_cast<AddService*>(view->overlay())->state().filtered().size(), 26);
    EXPECT_TRUE(view->addButton()->isActive());
    // Escape goes to whichever widget has focus, so this also requires that the sheet took the
    // focus when it opened. The overlay may go a moment later, hence the wait.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !view->overlay(); }));
    EXPECT_FALSE(view->state().adding());
}

TEST_F(TavrinServicesViewTest, SignedOutTheEmptyScreenSaysWhyAndWatchedPlatformsStillShow)
{
    // Signing out comes before the view is built, so this covers a screen that starts signed out;
    // the next test changes the phase while the screen is open.
    auth->signOut();
    open();
    auto* placeholder = view->findChild<SignedOutStack*>();
    ASSERT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->title()->text(), u"Signed out of Tavrin"_s);
    EXPECT_EQ(view->title()->text(), u"Nothing watched"_s);
    ColourDot* dot = view->worstDot();
    EXPECT_EQ(dot->colour(), view->look().palette.dim);
    EXPECT_FALSE(view->findChild<QWidget*>(u"servicesEmpty"_s)->isVisible());
    renderView(u"signed-out"_s);

    // Rows already cached still show while signed out.
    auto* row = caches->insert(ModelObject::make<TavrinService>(QUuid::createUuid(), u"github"_s));
    row->setSortOrder(0);
    // The row went straight into the caches, with no account read and no refresh, so the card
    // appears only if the view follows the caches by itself.
    ASSERT_TRUE(waitUntil([&] { return view->cards().size() == 1; }));
    EXPECT_FALSE(placeholder->isVisible());
    // One watched platform is enough to leave the dim colour, even though no feed has been
    // checked.
    EXPECT_NE(dot->colour(), view->look().palette.dim);
    // A row marked deleted counts as not watched.
    caches->remove(row);
    ASSERT_TRUE(waitUntil([&] { return placeholder->isVisible(); }));
}

TEST_F(TavrinServicesViewTest, ThePlaceholderFollowsThePhaseAndItsKeyOpensTheSettings)
{
    auth->signOut();
    open();
    auto* placeholder = view->findChild<SignedOutStack*>();
    using Kind = SupabaseAuth::Phase::Kind;
    struct Case {
        SupabaseAuth::Phase phase;
        QString title;
        QString help;
        QString name;
    };
    const QString signedOut = u"Signed out of Tavrin"_s, waiting = u"Waiting for your code"_s;
    // Only needsCode has the waiting texts, with or without an email address; signing in and a
    // failed attempt read the same as signed out. Starting with needsCode makes the second case a
    // real change back, not a repeat of the opening state.
    const QList<Case> cases{
        {{.kind = Kind::needsCode, .email = u"ada@example.com"_s},
         waiting,
         u"Enter your code — Settings, then Account"_s,
         u"Enter your code"_s},
        {{.kind = Kind::signedOut}, signedOut, u"Sign in — Settings, then Account"_s, u"Sign in"_s},
        {{.kind = Kind::needsCode}, waiting, u"Enter your code — Settings, then Account"_s, u"Enter your code"_s},
        {{.kind = Kind::signingIn}, signedOut, u"Sign in — Settings, then Account"_s, u"Sign in"_s},
        {{.kind = Kind::failed, .message = u"Wrong password."_s},
         signedOut,
         u"Sign in — Settings, then Account"_s,
         u"Sign in"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        auth->setPhase(c.phase);
        // There is no wait after setPhase(), so the placeholder has to be up to date by the time
        // that call returns.
        EXPECT_TRUE(placeholder->isVisible());
        EXPECT_EQ(placeholder->title()->text(), c.title);
        EXPECT_EQ(placeholder->key()->toolTip(), c.help);
        EXPECT_EQ(placeholder->key()->accessibleName(), c.name);
        // Labelled, not a bare glyph.
        EXPECT_EQ(placeholder->key()->title(), c.name);
        // The reason for a failed sign-in must not show up in the placeholder. The fifth case,
        // whose phase carries that message, is the one that puts this to the test.
        EXPECT_FALSE(placeholder->message()->text().contains(u"Wrong password"_s));
    }
    EXPECT_TRUE(placeholder->message()->text().startsWith(u"Stack reads your packages, projects and services"_s));
    // The whole button clicks, and the keyboard reaches it.
    QTest::mouseClick(placeholder->key(), Qt::LeftButton, {}, QPoint(1, placeholder->key()->height() - 2));
    EXPECT_EQ(settingsOpened, 1);
    placeholder->key()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(placeholder->key(), Qt::Key_Space);
    // The count runs on from the mouse click: one from the click, a second from the Space key.
    EXPECT_EQ(settingsOpened, 2);
    auth->setPhase({.kind = Kind::needsCode});
    renderView(u"waiting-for-code"_s);
}

TEST_F(TavrinServicesViewTest, CardsTakeTheLevelsTheFeedsReportAndTheHeaderTheWorst)
{
    feeds.answer(u"github"_s, StatusFeedStandIn::Answer::json(200, FeedDocuments::summaryOutage));
    // The request succeeds with status 200 but the body isn't JSON. Such an answer must give
    // unknown, not operational and not an outage.
    feeds.answer(u"stripe"_s, StatusFeedStandIn::Answer::json(200, "<html>maintenance</html>"));
    feeds.answer(u"vercel"_s, StatusFeedStandIn::Answer::json(
                                  200, StatusFeedStandIn::summary(
                                           "minor", "Builds are queued for longer than usual while a storage "
                                                    "provider recovers; deployments already live are not affected, "
                                                    "and new ones go out once the queue drains")));
    // Equal places sort by name; an id the catalog lacks shows as itself.
    watch({{u"vercel"_s, 1}, {u"stripe"_s, 0}, {u"github"_s, 0}, {u"aws"_s, 2}, {u"fly-internal"_s, 3}});
    open();
    // The rows were inserted in another order. GitHub and Stripe share place 0 and fall back to
    // their names; Vercel at 1, AWS at 2 and fly-internal at 3 follow.
    EXPECT_EQ(cardNames(), (QStringList{u"GitHub"_s, u"Stripe"_s, u"Vercel"_s, u"AWS"_s, u"fly-internal"_s}));
    // Before any check every card is unknown and so is the header.
    EXPECT_EQ(view->title()->text(), u"Unknown"_s);
    EXPECT_EQ(card(u"GitHub"_s)->levelLabel()->text(), u"Unknown"_s);
    EXPECT_FALSE(card(u"GitHub"_s)->detail()->isVisible());

    checkAll();
    struct Case {
        QString name;
        ServiceIndicator level;
    };
    // AWS was given no answer of its own and reads ok, while fly-internal has no loopback feed and
    // stays unknown. Label and colour are compared with the shared functions for the level, so the
    // card can't drift from them.
    for (const Case& c : QList<Case>{{u"GitHub"_s, ServiceIndicator::major},
                                     {u"Stripe"_s, ServiceIndicator::unknown},
                                     {u"Vercel"_s, ServiceIndicator::minor},
                                     {u"AWS"_s, ServiceIndicator::ok},
                                     {u"fly-internal"_s, ServiceIndicator::unknown}}) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(card(c.name)->level(), c.level);
        EXPECT_EQ(card(c.name)->levelLabel()->text(), label(c.level));
        EXPECT_EQ(card(c.name)->levelLabel()->colour(), color(c.level));
    }
    EXPECT_EQ(card(u"GitHub"_s)->detail()->text(), u"Partial System Outage"_s);
    // GitHub's major outranks Vercel's minor and AWS's ok, and the two unknown cards don't pull
    // the header away from it.
    EXPECT_EQ(view->title()->text(), u"Major outage"_s);
    EXPECT_EQ(view->worstDot()->colour(), color(ServiceIndicator::major));
    EXPECT_EQ(view->checked()->text(), u"checked today"_s);
    EXPECT_TRUE(view->checked()->isVisible());
    // A long detail wraps and makes its card taller than the others.
    EXPECT_TRUE(waitUntil([&] { return card(u"Vercel"_s)->height() > ServiceCard::minimumHeight; }));
    renderView(u"incidents"_s);

    // A round with a critical outage beside a minor issue: the header takes
    // the critical one.
    feeds.answer(u"github"_s, StatusFeedStandIn::Answer::json(
                                  200, StatusFeedStandIn::summary("critical", "Git operations are down")));
    // This round starts from the screen's own button instead of checkAll(), so it covers the
    // button's link to the watch. The round ends later, so the test waits for the header's text.
    QTest::mouseClick(view->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->title()->text() == u"Critical outage"_s; }));
    EXPECT_EQ(card(u"GitHub"_s)->levelLabel()->text(), u"Critical outage"_s);
    renderView(u"critical"_s);

    // A second round, everything well: the header reads operational.
    for (const QString& id : {u"github"_s, u"stripe"_s, u"vercel"_s})
        feeds.answer(id, StatusFeedStandIn::Answer::json(200, StatusFeedStandIn::allWell(id)));
    QTest::mouseClick(view->checkButton(), Qt::LeftButton);
    // All four platforms with a feed are now well. fly-internal, which has none, doesn't keep the
    // header from reading Operational.
    ASSERT_TRUE(waitUntil([&] { return view->title()->text() == u"Operational"_s; }));
    renderView(u"operational"_s);
}

TEST_F(TavrinServicesViewTest, AHeaderNeverReadsBetterThanWhatTheFeedsToldIt)
{
    // Not one feed can be read: no level is known, and none is claimed.
    for (const QString& id : {u"github"_s, u"stripe"_s})
        feeds.answer(id, StatusFeedStandIn::Answer::json(200, "<html>maintenance</html>"));
    watch({{u"github"_s, 0}, {u"stripe"_s, 1}});
    open();
    checkAll();
    ASSERT_EQ(card(u"GitHub"_s)->level(), ServiceIndicator::unknown);
    EXPECT_EQ(view->title()->text(), u"Unknown"_s);
    EXPECT_EQ(view->worstDot()->colour(), color(ServiceIndicator::unknown));

    // One feed reads well again: the header says what that one told.
    feeds.answer(u"github"_s, StatusFeedStandIn::Answer::json(200, StatusFeedStandIn::allWell(u"github"_s)));
    QTest::mouseClick(view->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card(u"GitHub"_s)->level() == ServiceIndicator::ok; }));
    EXPECT_EQ(card(u"Stripe"_s)->level(), ServiceIndicator::unknown);
    // Unknown cards are left out of the worst level as soon as one level is known: ok beside
    // unknown gives Operational. Only when every card is unknown does the header say Unknown, as
    // above.
    EXPECT_EQ(view->title()->text(), u"Operational"_s);
}

TEST_F(TavrinServicesViewTest, WhileARoundRunsTheCheckButtonSpinsAndWaits)
{
    watch({{u"github"_s, 0}});
    StatusFeedStandIn::Answer slow = StatusFeedStandIn::Answer::json(200, StatusFeedStandIn::allWell(u"github"_s));
    // The delay keeps the round running long enough to look at the button in the middle of it. If
    // it were too short, the checks below would race against the answer.
    slow.delay = std::chrono::milliseconds(800);
    feeds.answer(u"github"_s, slow);
    open();
    // Setting the watched platforms starts a round by itself, without check(). The view is opened
    // first, so the button has to react to a round that begins while it is on screen.
    wide.serviceWatch().setWatched(watchedServices(*caches));
    ASSERT_TRUE(wide.serviceWatch().isChecking());
    EXPECT_FALSE(view->checkButton()->isEnabled());
    EXPECT_TRUE(view->checkButton()->isSpinning());
    EXPECT_EQ(view->checkButton()->toolTip(), u"Checking…"_s);
    QTest::mouseClick(view->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !wide.serviceWatch().isChecking(); }));
    // The click during the round must not queue or start another one. One request in all also
    // means that opening the screen asked no feed.
    EXPECT_EQ(feeds.requestsTo(u"github"_s), 1);
    EXPECT_TRUE(view->checkButton()->isEnabled());
    EXPECT_FALSE(view->checkButton()->isSpinning());
    // The glyph must come back to its upright position and not stop wherever the spin had got to.
    EXPECT_EQ(view->checkButton()->angle(), 0);
}

TEST_F(TavrinServicesViewTest, APlatformsOverlayWinsOverTheAddSheetAndGivesItBack)
{
    feeds.answer(u"github"_s, StatusFeedStandIn::Answer::json(200, FeedDocuments::summaryOutage));
    watch({{u"github"_s, 0}, {u"aws"_s, 1}});
    // The round is over before the screen exists, so the levels have to come from what the watch
    // already holds and not from a change signalled later.
    checkAll();
    open();
    // Tab goes from the header's buttons on to the cards.
    view->addButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->addButton(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return view->checkButton()->hasFocus(); }));
    QTest::keyClick(view->checkButton(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return card(u"GitHub"_s)->hasFocus(); }));
    QTest::keyClick(card(u"GitHub"_s), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return card(u"AWS"_s)->hasFocus(); }));
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    auto* sheet = qobject_cast<AddService*>(view->overlay());
    ASSERT_TRUE(sheet);
    const QList<ServiceDef> offered = sheet->state().filtered();
    // The catalog's 26 less the two watched, github and aws.
    EXPECT_EQ(offered.size(), 24);
    EXPECT_TRUE(std::ranges::none_of(
        offered, [](const ServiceDef& entry) { return entry.id == u"github"_s || entry.id == u"aws"_s; }));
    EXPECT_EQ(view->state().unwatched().mid(0, 3).size(), 3);
    EXPECT_EQ(view->state().unwatched()[0].id, u"cloudflare"_s);
    EXPECT_EQ(view->state().unwatched()[1].id, u"vercel"_s);
    EXPECT_EQ(view->state().unwatched()[2].id, u"google-cloud"_s);

    // The keyboard reaches a card and Return opens it over the add sheet.
    card(u"GitHub"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card(u"GitHub"_s), Qt::Key_Return);
    // The add sheet was never closed, yet overlay() now gives the platform's. The screen keeps
    // both and shows the platform's first, which is why the sheet is there again once
    // dismissOverlay() has run.
    ASSERT_EQ(view->overlay()->objectName(), u"platformOverlay"_s);
    EXPECT_EQ(view->overlay()->accessibleName(), u"github"_s);
    ASSERT_EQ(openedStates.size(), 1);
    ASSERT_TRUE(openedStates[0]);
    // The overlay gets the state from the round made before the screen opened, so it can show the
    // outage at once without asking the feed again.
    EXPECT_EQ(openedStates[0]->indicator, ServiceIndicator::major);
    dismissOverlay();
    ASSERT_TRUE(qobject_cast<AddService*>(view->overlay()));
}

TEST_F(TavrinServicesViewTest, ADragWritesTheNewOrderOnceOnTheDrop)
{
    watch({{u"github"_s, 0}, {u"stripe"_s, 1}, {u"aws"_s, 2}});
    open();
    // Passing over the cards shows the order at once; nothing is written yet.
    view->state().startDrag(card(u"GitHub"_s)->snapshot());
    // Each card entered moves GitHub again, from the order shown at that moment: over Stripe it
    // gives Stripe, GitHub, AWS, and over AWS it gives Stripe, AWS, GitHub.
    for (const QString& over : {u"Stripe"_s, u"AWS"_s}) {
        QMimeData mime;
        mime.setText(u"github"_s);
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card(over), &enter);
    }
    EXPECT_EQ(cardNames(), (QStringList{u"Stripe"_s, u"AWS"_s, u"GitHub"_s}));
    EXPECT_EQ(orderWrites(), 0);
    renderView(u"dragging"_s);
    // Cancelling must bring back the stored order. It also leaves the cases below to start from
    // places 0, 1 and 2 with no drag under way.
    view->state().cancelDrag();
    EXPECT_EQ(cardNames(), (QStringList{u"GitHub"_s, u"Stripe"_s, u"AWS"_s}));

    struct Case {
        QString from;
        QString onto;
        QStringList order;
        qsizetype writes;
    };
    // Each case starts from the order the one before it left. The first turns GitHub 0, Stripe 1,
    // AWS 2 into Stripe 0, AWS 1, GitHub 2; every place changes, so there are three writes. The
    // second moves all three back, again three writes. The third changes no place.
    const QList<Case> cases{
        // Down lands after the target, up before it; onto itself, nothing.
        {u"GitHub"_s, u"AWS"_s, {u"Stripe"_s, u"AWS"_s, u"GitHub"_s}, 3},
        {u"GitHub"_s, u"Stripe"_s, {u"GitHub"_s, u"Stripe"_s, u"AWS"_s}, 3},
        {u"Stripe"_s, u"Stripe"_s, {u"GitHub"_s, u"Stripe"_s, u"AWS"_s}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + u" onto "_s + c.onto).toStdString());
        const qsizetype before = orderWrites();
        const int readsBefore = reads;
        drag(c.from, c.onto);
        ASSERT_TRUE(waitUntil([&] { return !view->state().isWriting(); }));
        EXPECT_EQ(orderWrites() - before, c.writes);
        // However many rows a drop writes, it causes a single read of the stack, and a drop that
        // changes nothing causes none.
        EXPECT_EQ(reads - readsBefore, c.writes ? 1 : 0);
        EXPECT_EQ(cardNames(), c.order);
        EXPECT_FALSE(view->failure()->isVisible());
    }
    // The cards could show the right order from the view's state alone, so the order is also
    // checked in the caches, which the read after the writes has filled.
    QStringList stored;
    for (const ServiceSnapshot& snapshot : watchedServices(*caches))
        stored.append(snapshot.serviceID);
    EXPECT_EQ(stored, (QStringList{u"github"_s, u"stripe"_s, u"aws"_s}));

    // Alt and an arrow move the card with the keyboard one place, written once.
    card(u"GitHub"_s)->setFocus(Qt::TabFocusReason);
    const qsizetype before = orderWrites();
    QTest::keyClick(card(u"GitHub"_s), Qt::Key_Right, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return !view->state().isWriting() && reads > 0; }));
    // Only rows whose place changes are written: GitHub goes from 0 to 1 and Stripe from 1 to 0,
    // while AWS keeps 2.
    EXPECT_EQ(orderWrites() - before, 2);
    EXPECT_EQ(cardNames(), (QStringList{u"Stripe"_s, u"GitHub"_s, u"AWS"_s}));
}

TEST_F(TavrinServicesViewTest, AnOrderTheAccountRefusesIsSaidOverTheCardsAndTheStoredOrderShows)
{
    watch({{u"github"_s, 0}, {u"stripe"_s, 1}, {u"aws"_s, 2}});
    open();
    // The fault is set before the drag because the drop starts the writes. It lets the first write
    // through and refuses the second.
    standIn->inject("/rest/v1/tavrin_services", AccountStandIn::Fault::serverError, 1);
    drag(u"GitHub"_s, u"AWS"_s);
    ASSERT_TRUE(waitUntil([&] { return !view->state().isWriting(); }));
    ASSERT_TRUE(view->failure()->isVisible());
    // Only the start of the text is compared, since the account's reason follows the colon.
    EXPECT_TRUE(view->failure()->text().startsWith(u"The new order was not saved: "_s));
    EXPECT_EQ(view->failure()->colour(), galleryLook(Theme::dark, 1.0).palette.danger);
    // The place written before the refusal stays written and shows.
    EXPECT_EQ(orderWrites(), 2);
    // GitHub and Stripe now share place 0, and the tie is settled by name, which puts GitHub
    // first. The cards look as they did before the drag although Stripe's stored place has
    // changed.
    EXPECT_EQ(cardNames(), (QStringList{u"GitHub"_s, u"Stripe"_s, u"AWS"_s}));
    QHash<QString, qint64> stored;
    for (const ServiceSnapshot& snapshot : watchedServices(*caches))
        stored.insert(snapshot.serviceID, snapshot.sortOrder);
    EXPECT_EQ(stored, (QHash<QString, qint64>{{u"github"_s, 0}, {u"stripe"_s, 0}, {u"aws"_s, 2}}));
    renderView(u"order-refused"_s);
}

TEST_F(TavrinServicesViewTest, NarrowedToProjectsTheScreenShowsTheirPlatformsOnlyAndMovesNone)
{
    // The three rows cover a platform on another project, one on several projects and one on none.
    // Narrowed to `api`, only aws remains: sharing one project is enough, and a row without
    // projects doesn't count as belonging to all.
    ASSERT_TRUE(
        standIn->insertRows(userID, "tavrin_services",
                            {QJsonObject{{u"service_id"_s, u"github"_s}, {u"projects"_s, QJsonArray{u"web"_s}}},
                             QJsonObject{{u"service_id"_s, u"aws"_s}, {u"projects"_s, QJsonArray{u"api"_s, u"web"_s}}},
                             QJsonObject{{u"service_id"_s, u"npm"_s}}}));
    readStack();
    open(QSet<QString>{u"api"_s});
    // A narrowed screen has no add button at all, so code using addButton() must allow for null.
    EXPECT_EQ(view->addButton(), nullptr);
    EXPECT_EQ(cardNames(), QStringList{u"AWS"_s});
    EXPECT_FALSE(view->state().canDrag());
    EXPECT_FALSE(view->cards().first()->acceptDrops());

    // open() builds the new view before it replaces the pointer, so without this reset two views
    // would be children of the window for a moment.
    view.reset();
    open(QSet<QString>{});
    EXPECT_TRUE(cardNames().isEmpty());
    EXPECT_TRUE(view->findChild<StyledLabel*>(u"servicesNoneOnProject"_s)->isVisible());
}

TEST(TavrinServicesStateTest, AMoveLandsAfterATargetBelowAndBeforeOneAbove)
{
    // The service exists only inside the lambda, so the snapshot handed back has to stand on its
    // own after it is gone.
    const auto snapshot = [](const QString& id) {
        TavrinService service(QUuid::createUuid(), id);
        return ServiceSnapshot(service);
    };
    const ServiceSnapshot a = snapshot(u"a"_s), b = snapshot(u"b"_s), c = snapshot(u"c"_s), gone = snapshot(u"x"_s);
    const QList<ServiceSnapshot> ordered{a, b, c};
    // No result becomes an empty list here, so a move that was refused can't be taken for one of
    // the expected orders.
    const auto ids = [](const std::optional<QList<ServiceSnapshot>>& list) {
        QStringList out;
        for (const ServiceSnapshot& s : list.value_or(QList<ServiceSnapshot>{}))
            out.append(s.serviceID);
        return out;
    };
    // Moving a down onto c puts it after c, giving b, c, a; moving c up onto a puts it before a,
    // giving c, a, b. In both cases the moved item ends up in the place the target had.
    EXPECT_EQ(ids(TavrinServicesState::moved(ordered, a, c)), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    EXPECT_EQ(ids(TavrinServicesState::moved(ordered, c, a)), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    // No value comes back when the item is dropped on itself or when either side isn't in the
    // list. That lets a caller tell a move with nothing to write from a new order.
    EXPECT_FALSE(TavrinServicesState::moved(ordered, b, b));
    EXPECT_FALSE(TavrinServicesState::moved(ordered, gone, a));
    EXPECT_FALSE(TavrinServicesState::moved(ordered, a, gone));
}

} // namespace
