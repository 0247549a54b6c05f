/*
 * Drives the overlay that shows one bench project's stack card over a host widget. The fixture
 * stores a project with a GitHub remote, `track` adds the cached rows that make a repository
 * known, and `open` builds the peek. Whether the peek counts as open is kept in the app state as a
 * project ID, so the closing tests read that ID: a dismissal clears it while the widget itself
 * stays alive.
 */
#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "stackview/copy_button.h"
#include "stackview/stack_peek.h"
#include "support/render_screens.h"
#include "support/wait_until.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StackPeekTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(900, 760);
        LookScope::set(&host, galleryLook(Theme::dark, 1.0));
        project = context->insert(ModelObject::make<Project>(u"Storefront"_s, nullptr, Stage::building, QString(),
                                                             QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        // The remote is spelled "Acme" and "Web", while the tests track "github:acme/web"; a card
        // is found only if the two are matched without regard to case.
        ModelObject::make<RemoteSource>(u"Acme"_s, u"Web"_s, u"R_1"_s, Provider::github)->setProject(project);
        // The state names the project before any peek exists, as it would when one is asked for,
        // so a later empty value proves that the peek cleared it.
        state.looks().setStackPeekProjectID(project->id());
    }

    // The rows are tied together by their strings: the package lists `refName` among its projects,
    // the reference maps that name to `repo`, and the analysis is keyed by `repo` and the package
    // name. The two "vite" strings must therefore stay equal.
    void track(const QString& refName, const QString& repo)
    {
        context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), refName, repo));
        auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), u"vite"_s);
        package->setRegistry(u"npm"_s);
        package->setInstalledVersion(u"5.4.0"_s);
        package->setLatestVersion(u"6.0.1"_s);
        package->setProjects({refName});
        context->insert(package);
        auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), repo, u"vite"_s);
        analysis->setStateRaw(u"clear"_s);
        analysis->setBatchSafe(true);
        context->insert(analysis);
    }

    // The peek belongs to `host` as its child. Events are processed once before returning, so that
    // work posted while showing is done when a test looks at the widgets.
    StackPeek* open()
    {
        auto* peek = new StackPeek(state, *context, *project, {}, &host);
        host.show();
        peek->show();
        QApplication::processEvents();
        return peek;
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    std::unique_ptr<ModelContext> context =
        std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
    Project* project = nullptr;
    // Declared last and so destroyed first: the host takes its child peek down while the context,
    // the project and the state that the peek refers to still exist.
    QWidget host;
};

TEST_F(StackPeekTest, ShowsTheCardOfTheRepositoryWhateverItsLetterCase)
{
    track(u"web"_s, u"github:acme/web"_s);
    StackPeek* peek = open();
    ASSERT_TRUE(peek->cardView());
    EXPECT_EQ(peek->cardView()->card().name, u"Storefront"_s) << "named after the bench project";
    EXPECT_EQ(peek->cardView()->card().bench, project);
}

TEST_F(StackPeekTest, SaysPlainlyWhenTheRepositoryIsNotTracked)
{
    track(u"other"_s, u"github:acme/other"_s);
    StackPeek* peek = open();
    EXPECT_EQ(peek->cardView(), nullptr);
    auto* text = peek->findChild<StyledLabel*>(u"stackPeekUntracked"_s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), StackPeek::untrackedText);

    // Tracked later: the peek shows the card as the caches fill.
    track(u"web"_s, u"github:acme/web"_s);
    // The same peek must change from the text to the card when rows arrive; the test does not open
    // it again.
    EXPECT_TRUE(waitUntil([peek] { return peek->cardView() != nullptr; }));
}

TEST_F(StackPeekTest, EscapeTheBackdropAndTheBadgeCloseItButTheCardDoesNot)
{
    track(u"web"_s, u"github:acme/web"_s);
    // Only the ID is set again. The same peek widget goes on being used, which is why one pointer
    // serves every way of closing below.
    const auto reopen = [this] { state.looks().setStackPeekProjectID(project->id()); };

    StackPeek* peek = open();
    // A corner of the panel and the middle of the card both count as inside, so the ID must
    // survive both clicks.
    QTest::mouseClick(peek->panel(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(peek->cardView(), Qt::LeftButton);
    EXPECT_EQ(state.looks().stackPeekProjectID(), project->id());

    // The point (2, 2) is in the peek's own corner, outside the panel, so this click lands on the
    // backdrop.
    QTest::mouseClick(peek, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(state.looks().stackPeekProjectID(), std::nullopt);

    reopen();
    QTest::mouseClick(peek->closeBadge(), Qt::LeftButton);
    EXPECT_EQ(state.looks().stackPeekProjectID(), std::nullopt);

    reopen();
    QTest::keyClick(peek, Qt::Key_Escape);
    EXPECT_EQ(state.looks().stackPeekProjectID(), std::nullopt);

    // From a control inside the card too, and the key goes no further.
    reopen();
    auto* copy = peek->findChild<CopyButton*>();
    ASSERT_TRUE(copy);
    copy->setFocus(Qt::TabFocusReason);
    QTest::keyClick(copy, Qt::Key_Escape);
    EXPECT_EQ(state.looks().stackPeekProjectID(), std::nullopt);
}

TEST_F(StackPeekTest, OpeningTheCardMayCloseThePeekOnTheWay)
{
    track(u"web"_s, u"github:acme/web"_s);
    // A guarded pointer turns null when the peek is deleted, which lets the test check the
    // deletion without touching freed memory.
    QPointer<StackPeek> peek;
    QString opened;
    peek = new StackPeek(state, *context, *project,
                         {.open =
                              [&](const StackCard& card) {
                                  // The peek goes away while its own click is still being
                                  // delivered, and `card` is read afterwards. The card passed in
                                  // must therefore not live inside the peek, and the peek must not
                                  // use itself once the callback returns.
                                  delete peek.data();
                                  opened = card.projectName;
                              }},
                         &host);
    host.show();
    peek->show();
    QTest::mouseClick(peek->cardView(), Qt::LeftButton);
    EXPECT_TRUE(peek.isNull());
    // `projectName` is the tracked name "web", whereas the card's `name` is the bench project's
    // "Storefront".
    EXPECT_EQ(opened, u"web"_s);
}

TEST_F(StackPeekTest, TabGoesRoundThePeeksOwnControls)
{
    track(u"web"_s, u"github:acme/web"_s);
    // This button is a sibling of the peek in the same window, so ordinary Tab order could reach
    // it; `lower` puts it behind the peek.
    auto* below = new QPushButton(u"Below"_s, &host);
    below->lower();
    StackPeek* peek = open();
    peek->activateWindow();
    // Each press goes to whatever holds the focus, or to the peek if nothing does, and every stop
    // must lie inside the peek.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : peek, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), below);
        EXPECT_TRUE(peek->isAncestorOf(QApplication::focusWidget()));
    }
    // The badge takes Space as a click.
    peek->closeBadge()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(peek->closeBadge(), Qt::Key_Space);
    EXPECT_EQ(state.looks().stackPeekProjectID(), std::nullopt);
}

TEST_F(StackPeekTest, Renders)
{
    track(u"web"_s, u"github:acme/web"_s);
    StackPeek* peek = open();
    // As the keyboard alone reaches it: the card holds the ring.
    peek->cardView()->setFocus(Qt::TabFocusReason);
    renderScreens(host, u"stack"_s, u"stack-peek"_s);
    // The first peek is removed before the second is built, so the next picture holds only one.
    // Renaming the remote makes it match no tracked repository, which brings up the untracked
    // text.
    delete peek;
    project->remote()->setRepo(u"nothing"_s);
    open();
    renderScreens(host, u"stack"_s, u"stack-peek-untracked"_s);
}

} // namespace
