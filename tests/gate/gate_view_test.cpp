#include "gate/base_picker.h"
#include "gate/diff_body.h"
#include "gate/file_row.h"
#include "gate/gate_diff_column.h"
#include "gate/gate_files_column.h"
#include "gate/gate_header.h"
#include "gate/gate_placeholder.h"
#include "gate/gate_screen.h"
#include "gate/gate_sign_in_notice.h"
#include "gate/gate_view.h"
#include "gate/gate_view_state.h"
#include "gate/mark_read_button.h"
#include "gate/retarget_button.h"
#include "forge/deploy_watch.h"
#include "forge/github_client.h"
#include "platform/http_transport.h"
#include "open_change_fixture.h"
#include "model/review_record.h"
#include "support/git_fixture.h"
#include "support/origin_clone.h"
#include "support/github_stand_in.h"
#include "support/wait_until.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString gateHead = QString(40, u'b');

// The read key of the stand-in's file at an index: its blob id and path.
QString standInFileID(int index)
{
    return u"%1"_s.arg(index, 40, 16, QLatin1Char('0')) + u"src/file%1.c"_s.arg(index);
}

// An open change #12 of acme/shop with three files on the GitHub stand-in,
// shown in the gate as the bench shows it.
class GateScreenFlow : public testing::Test {
protected:
    GateScreenFlow()
    {
        github.addLogin(u"t"_s, u"mona"_s);
        cache->setCreatedAt(QDateTime::currentDateTimeUtc().addDays(-2));
        EXPECT_TRUE(context->save());
        host.resize(1280, 800);
    }

    // Opens the gate on the change with that many files; `isOpen` false
    // shows it as merged.
    void open(int fileCount, bool isOpen = true)
    {
        github.setFileCount(u"acme"_s, u"shop"_s, 12, fileCount);
        GateSubject subject = GateSubject::fromCache(*cache);
        if (!isOpen)
            subject.finish = GateSubject::Finish{.merged = true, .at = QDateTime::currentDateTimeUtc()};
        GateLoader::Window window{
            .owner = &host,
            .showStatus = [this](const QString& text) { statuses.append(text); },
            .localClone = [](const QString&) { return std::optional<QString>(); },
            .checkoutOnBranch = checkoutOnBranch,
            .pushTokens = [](const QObject*, const std::function<void(QStringList)>& done) { done({}); },
            .mergedBranch = [](const GateLoader::MergedBranch&) {},
            .deploys = {},
            .leaveGate = [this] { ++left; },
            .openInCode = [](const QString&, const std::optional<QString>&) {},
            .openConnections = [this] { ++connectionsOpened; },
        };
        screen = std::make_unique<GateScreen>(
            *context, *project, subject, isOpen ? cache : nullptr,
            std::make_shared<GitHubClient>(transport, tokens, github.baseAddress()),
            std::move(window),
            GateScreen::Settings{.coolingHours = 0,
                                 .backTo = u"board"_s,
                                 .syncProject =
                                     [this](const QObject*, std::function<void()> then) {
                                         ++syncs;
                                         if (onSync)
                                             onSync();
                                         if (holdSyncs)
                                             heldSync = std::move(then);
                                         else
                                             then();
                                     },
                                 .sleep =
                                     [this](std::chrono::seconds wait, const QObject*, std::function<void()> then) {
                                         waits.append(wait);
                                         then();
                                     }},
            &host);
        screen->resize(host.size());
        host.show();
        screen->show();
    }

    GateView& view()
    {
        EXPECT_TRUE(waitUntil([&] { return screen->gateView() != nullptr; }));
        return *screen->gateView();
    }

    GateViewState& state() { return *screen->viewState(); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view(), key, modifiers);
    }

    GitHubStandIn github;
    HTTPTransport transport;
    OpenChangeFixture change{gateHead};
    std::unique_ptr<ModelContext>& context = change.context;
    Project*& project = change.project;
    PullRequestCache*& cache = change.cache;
    QWidget host;
    std::unique_ptr<GateScreen> screen;
    QStringList statuses;
    int left = 0;
    // The forge's token; a source without one stands for no sign-in.
    TokenStore::Source tokens = TokenStore::known(u"t"_s);
    int connectionsOpened = 0;
    std::function<std::optional<QString>(const QString&, const QString&)> checkoutOnBranch =
        [](const QString&, const QString&) { return std::optional<QString>(); };
    // The project's syncs and what each does to the store; the waits asked for.
    int syncs = 0;
    std::function<void()> onSync;
    // While set, a sync answers only when the test calls what it kept.
    bool holdSyncs = false;
    std::function<void()> heldSync;
    QList<std::chrono::seconds> waits;
};

TEST_F(GateScreenFlow, ArrowsSpaceAndTheMarkReadButtonMoveThroughTheFiles)
{
    open(3);
    GateView& gate = view();
    ASSERT_EQ(state().selection(), 0);

    press(Qt::Key_Up);
    EXPECT_EQ(state().selection(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(state().selection(), 2);
    EXPECT_EQ(gate.diffColumn()->shownPath(), u"src/file2.c"_s);
    EXPECT_EQ(gate.diffColumn()->body()->input().file.path, u"src/file2.c"_s);
    press(Qt::Key_Down);
    EXPECT_EQ(state().selection(), 2);

    // Space on the last file marks it and stays there, saved at once.
    press(Qt::Key_Space);
    EXPECT_EQ(state().selection(), 2);
    EXPECT_EQ(state().record()->readFileIDs(), QStringList{standInFileID(2)});
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(gate.filesColumn()->countText(), u"1 of 3"_s);
    EXPECT_TRUE(gate.diffColumn()->markReadButton()->isRead());

    // A click on a row shows that file and hands the keys back to the screen.
    FileRow* first = gate.filesColumn()->rows().at(0);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(state().selection(), 0);
    EXPECT_TRUE(gate.hasFocus());
    EXPECT_TRUE(gate.filesColumn()->rows().at(0)->state().isActive);

    // The button marks the shown file and moves on.
    QTest::mouseClick(gate.diffColumn()->markReadButton(), Qt::LeftButton);
    EXPECT_EQ(state().selection(), 1);
    EXPECT_EQ(state().record()->readFileIDs().size(), 2);

    // Space on a file read already moves on without a second read.
    state().selectFile(0);
    press(Qt::Key_Space);
    EXPECT_EQ(state().selection(), 1);
    EXPECT_EQ(state().record()->readFileIDs().size(), 2);
    // The button of a read file does nothing.
    state().selectFile(2);
    QTest::mouseClick(gate.diffColumn()->markReadButton(), Qt::LeftButton);
    EXPECT_EQ(state().selection(), 2);
}

// Keys the screen does not take pass on to the window around it; space is
// taken even with no file shown.
TEST_F(GateScreenFlow, KeysTheScreenRefusesPassOnAndSpaceIsAlwaysTaken)
{
    open(1);
    GateView& gate = view();
    const auto taken = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, key == Qt::Key_Space ? u" "_s : QString());
        QCoreApplication::sendEvent(&gate, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(taken(Qt::Key_Up));
    EXPECT_FALSE(taken(Qt::Key_Down));
    EXPECT_FALSE(taken(Qt::Key_Return, Qt::ControlModifier)) << "the one file is unread";

    // A selection past the files shows nothing and marks nothing.
    state().setSelection(3);
    EXPECT_EQ(gate.diffColumn()->shownPath(), QString());
    EXPECT_FALSE(gate.diffColumn()->body()->isVisibleTo(&gate));
    EXPECT_TRUE(taken(Qt::Key_Space));
    EXPECT_TRUE(state().record()->readFileIDs().isEmpty());
    QTest::mouseClick(gate.diffColumn()->markReadButton(), Qt::LeftButton);
    EXPECT_TRUE(state().record()->readFileIDs().isEmpty());
}

TEST_F(GateScreenFlow, OpenTextFieldsKeepArrowsSpaceAndCtrlReturn)
{
    open(1);
    view();
    // One file, read: the rules allow the merge.
    press(Qt::Key_Space);
    ASSERT_TRUE(state().rules().canMerge());

    for (const auto& [name, open] : {std::pair{"note", &GateViewState::setWritingNote},
                                     std::pair{"check", &GateViewState::setAddingCheck}}) {
        SCOPED_TRACE(name);
        (state().*open)(true);
        const QStringList reads = state().record()->readFileIDs();
        press(Qt::Key_Up);
        press(Qt::Key_Space);
        press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(state().selection(), 0);
        EXPECT_EQ(state().record()->readFileIDs(), reads);
        EXPECT_FALSE(state().isMerging());
        (state().*open)(false);
    }
    EXPECT_TRUE(github.documentsNaming(u"mergePullRequest"_s).isEmpty());
}

TEST_F(GateScreenFlow, CtrlReturnMergesOnlyOnceTheRulesAllow)
{
    github.answerOperation(u"mergePullRequest"_s,
                           R"({"data":{"mergePullRequest":{"pullRequest":{"merged":true,)"
                           R"("mergeCommit":{"oid":"9f8e7d6c5b4a39281706f5e4d3c2b1a098765432"}}}}})");
    open(2);
    view();

    // One file unread: the rules refuse and the key passes on.
    press(Qt::Key_Space);
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(state().isMerging());
    // A plain Return never merges.
    press(Qt::Key_Space);
    ASSERT_TRUE(state().rules().canMerge());
    press(Qt::Key_Return);
    EXPECT_FALSE(state().isMerging());

    // Other modifiers held with Ctrl still merge; a second press while the
    // merge runs starts nothing.
    press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(state().isMerging());
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return left == 1; }));
    EXPECT_EQ(github.documentsNaming(u"mergePullRequest"_s).size(), 1);
    EXPECT_EQ(statuses, QStringList{u"Merged as 9f8e7d6."_s});
}

TEST_F(GateScreenFlow, TheBasePickerListsTheForgesBranchesAndRetargets)
{
    github.answerOperation(u"Branches"_s, R"({"errors":[{"message":"Branches are off today"}]})");
    open(1);
    GateView& gate = view();
    auto* pen = gate.header()->findChild<RetargetButton*>();
    ASSERT_NE(pen, nullptr);

    // A failed list says why and stays open.
    QTest::mouseClick(pen, Qt::LeftButton);
    ASSERT_TRUE(gate.header()->showsBases());
    auto* picker = gate.header()->basesPopover()->findChild<BasePicker*>();
    ASSERT_TRUE(waitUntil([&] { return picker->problem().has_value(); }));
    EXPECT_EQ(picker->problem(), u"Branches are off today"_s);
    EXPECT_TRUE(gate.header()->showsBases());

    // Opened again it asks again: every branch but the change's own two.
    github.answerOperation(u"Branches"_s, R"({"data":{"repository":{"defaultBranchRef":{"name":"main"},"refs":{"nodes":[
        {"name":"fix-login","target":{"oid":"h"}},{"name":"release","target":{"oid":"r"}},
        {"name":"next","target":{"oid":"n"}},{"name":"main","target":{"oid":"m"}}]}}}})");
    gate.header()->hideBases();
    QTest::mouseClick(pen, Qt::LeftButton);
    picker = gate.header()->basesPopover()->findChild<BasePicker*>();
    ASSERT_TRUE(waitUntil([&] { return picker->bases().has_value(); }));
    EXPECT_EQ(picker->shownNames(), (QStringList{u"release"_s, u"next"_s}));

    // Choosing closes the picker at once; success clears an older problem
    // and the change loads again against its new base.
    state().setProblem(u"An older problem"_s);
    github.answerOperation(u"updatePullRequest"_s, R"({"data":{"updatePullRequest":{"pullRequest":{"id":"PR_12"}}}})");
    StyledLabel* release = nullptr;
    for (StyledLabel* label : picker->findChildren<StyledLabel*>())
        if (label->text() == u"release"_s)
            release = label;
    ASSERT_NE(release, nullptr);
    QTest::mouseClick(release, Qt::LeftButton);
    EXPECT_FALSE(gate.header()->showsBases());
    ASSERT_TRUE(waitUntil([&] { return cache->baseRefName() == u"release"_s; }));
    ASSERT_TRUE(waitUntil([&] { return screen->loader().subject().baseRefName == u"release"_s; }));
    ASSERT_TRUE(waitUntil([&] { return screen->viewState() && screen->viewState()->subject().baseRefName == u"release"_s; }));
    EXPECT_EQ(screen->viewState()->problem(), std::nullopt);
}

// A sync that ran elsewhere in the bench and moved the change's head loads
// the change again at the new head.
TEST_F(GateScreenFlow, AHeadMovedByAnotherSyncLoadsTheChangeAgain)
{
    open(1);
    view();
    const QString movedHead = QString(40, u'e');
    cache->setHeadRefOid(movedHead);
    ASSERT_TRUE(context->save());
    ASSERT_TRUE(waitUntil([&] { return screen->loader().subject().headRefOid == movedHead; }));
    ASSERT_TRUE(waitUntil([&] { return screen->viewState() != nullptr; }));
    EXPECT_EQ(state().record()->headRefOid(), movedHead);
}

// Once the change moved onto another base, nothing of the old reading stays
// on screen (its actions belong to the loader that went) while the project
// syncs before the new load.
TEST_F(GateScreenFlow, WhileAChangeLoadsAgainThePlaceholderStandsInForTheGate)
{
    github.answerOperation(u"updatePullRequest"_s, R"({"data":{"updatePullRequest":{"pullRequest":{"id":"PR_12"}}}})");
    open(1);
    view();
    holdSyncs = true;
    state().retarget(u"release"_s);
    ASSERT_TRUE(waitUntil([&] { return heldSync != nullptr; }));
    EXPECT_EQ(screen->gateView(), nullptr);
    EXPECT_EQ(screen->viewState(), nullptr);
    ASSERT_NE(screen->placeholder(), nullptr);
    EXPECT_EQ(screen->placeholder()->headline(), u"Reading the diff\u2026"_s);

    holdSyncs = false;
    std::exchange(heldSync, nullptr)();
    ASSERT_TRUE(waitUntil([&] { return screen->gateView() != nullptr; }));
    EXPECT_EQ(state().subject().baseRefName, u"release"_s);
}

TEST_F(GateScreenFlow, LoadingAndAFailedLoadShowThePlaceholder)
{
    github.answerNext(LoopbackHttpServer::Answer::json(502, "{}"));
    github.answerNext(LoopbackHttpServer::Answer::json(404, R"({"message":"Not Found"})"));
    open(2);
    ASSERT_NE(screen->placeholder(), nullptr);
    EXPECT_EQ(screen->placeholder()->headline(), u"Reading the diff\u2026"_s);
    EXPECT_EQ(screen->placeholder()->subline(), u"#12 \u00B7 fix-login \u2192 main"_s);
    EXPECT_EQ(screen->placeholder()->tryAgainButton(), nullptr);

    // The pipeline's and the file list's answers were scripted.
    ASSERT_TRUE(waitUntil([&] { return !screen->loader().isLoading(); }));
    ASSERT_NE(screen->placeholder(), nullptr);
    EXPECT_EQ(screen->gateView(), nullptr);
    EXPECT_EQ(screen->placeholder()->headline(), u"Nothing to read yet"_s);
    EXPECT_TRUE(screen->placeholder()->subline().contains(u"404"_s));
    ASSERT_NE(screen->placeholder()->tryAgainButton(), nullptr);

    // Back from the placeholder leaves the gate as the gate's own Back does.
    QTest::mouseClick(screen->placeholder()->findChild<QWidget*>(u"gateBack"_s), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return left == 1; }));

    // Trying again, the stand-in lists the files.
    QTest::mouseClick(screen->placeholder()->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->gateView() != nullptr; }));
    EXPECT_EQ(state().files().size(), 2);
}

// Without a sign-in the forge cannot list the files: the gate says so, says
// what signing in adds, leads to the settings that sign in and meanwhile
// shows what the bench keeps of the change.
TEST_F(GateScreenFlow, WithoutASignInThePlaceholderShowsTheCachedChangeAndLeadsToTheSignIn)
{
    tokens = [](const QObject*, TokenStore::LookupDone done) { done(std::optional<QString>()); };
    cache->setBody(u"Keeps the session when the **password** changes."_s);
    cache->setCommits({CachedCommit{QString(40, u'a'), u"Keep the session on a new password"_s, std::nullopt},
                       CachedCommit{QString(40, u'b'), u"Test the login again"_s, std::nullopt}});
    ASSERT_TRUE(context->save());
    open(2);
    ASSERT_TRUE(waitUntil([&] { return !screen->loader().isLoading(); }));
    GatePlaceholder* placeholder = screen->placeholder();
    ASSERT_NE(placeholder, nullptr);
    GateSignInNotice* notice = placeholder->signInNotice();
    ASSERT_NE(notice, nullptr) << placeholder->subline().toStdString();
    EXPECT_EQ(placeholder->headline(), u"Tavrin is not connected to GitHub yet."_s);
    EXPECT_EQ(placeholder->subline(), u"#12 \u00B7 fix-login \u2192 main"_s) << "not a failure in red";
    EXPECT_TRUE(notice->explanation().contains(u"files with their diff"_s));
    QStringList commits;
    for (const StyledLabel* label : notice->findChildren<StyledLabel*>(u"gateSignInCommit"_s))
        commits.append(label->text());
    EXPECT_EQ(commits, (QStringList{u"Keep the session on a new password"_s, u"Test the login again"_s}));
    auto* body = notice->findChild<QLabel*>(u"gateSignInBody"_s);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->text().contains(u"<b>password</b>"_s) || body->text().contains(u"<strong>password</strong>"_s))
        << body->text().toStdString();

    QTest::mouseClick(notice->connectionsButton(), Qt::LeftButton);
    EXPECT_EQ(connectionsOpened, 1);
    // Signed in meanwhile, trying again reads the change.
    tokens = TokenStore::known(u"t"_s);
    screen.reset();
    open(2);
    ASSERT_TRUE(waitUntil([&] { return screen->gateView() != nullptr; }));
}

TEST_F(GateScreenFlow, AFinishedChangeOffersNoRetargetNoteOrMarkReady)
{
    open(2, false);
    GateView& gate = view();
    EXPECT_EQ(gate.header()->findChild<RetargetButton*>(), nullptr);
    EXPECT_FALSE(state().actions().onMarkReady);
    EXPECT_FALSE(state().actions().onPush);
    EXPECT_FALSE(gate.diffColumn()->body()->input().onNote);
    EXPECT_EQ(gate.header()->findChild<QWidget*>(u"gateChecks"_s), nullptr);
    EXPECT_FALSE(gate.section(GateView::Section::notes)->isVisibleTo(&gate));

    std::optional<std::optional<QString>> answer;
    state().actions().onMerge([&](std::optional<QString> problem) { answer = problem; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, u"This pull request is already finished."_s);
}

TEST_F(GateScreenFlow, TheShownFilesRowGlidesToTheMiddleOfTheList)
{
    open(40);
    GateView& gate = view();
    GateFilesColumn& files = *gate.filesColumn();
    QScrollBar* bar = files.scroll()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    EXPECT_EQ(bar->value(), 0);

    QTest::mouseClick(files.rows().at(20), Qt::LeftButton);
    ASSERT_GT(files.centredOffset(20), 0);
    ASSERT_TRUE(waitUntil([&] { return bar->value() == files.centredOffset(20); }));
    const QRect row = files.rows().at(20)->geometry().translated(0, -bar->value());
    EXPECT_NEAR(row.center().y(), files.scroll()->viewport()->height() / 2, 2);

    // The arrows glide it too; the first rows cannot come to the middle.
    state().selectFile(1);
    ASSERT_TRUE(waitUntil([&] { return bar->value() == 0; }));
}

TEST_F(GateScreenFlow, AnUndecidedChangeIsReadAgainAfterTenThenTwentySeconds)
{
    using std::chrono::seconds;
    struct Case {
        const char* name;
        // The sync after which the forge has decided.
        int decidedAt;
        int syncs;
        QList<seconds> waits;
    };
    for (const Case& row : {Case{"never decided", 0, 3, {seconds(10), seconds(20)}},
                            Case{"decided at the first re-read", 2, 2, {seconds(10), seconds(20)}},
                            Case{"decided by the load's own sync", 1, 1, {}}}) {
        SCOPED_TRACE(row.name);
        cache->setMergeable(MergeableState::unknown);
        syncs = 0;
        waits.clear();
        onSync = [&] {
            if (syncs == row.decidedAt)
                cache->setMergeable(MergeableState::mergeable);
        };
        open(1);
        view();
        ASSERT_TRUE(waitUntil([&] { return !screen->loader().isLoading(); }));
        EXPECT_EQ(syncs, row.syncs);
        EXPECT_EQ(waits, row.decidedAt == 2 ? QList<seconds>{seconds(10)} : row.waits);
    }
}

TEST_F(GateScreenFlow, ASyncThatMovesTheHeadLoadsTheChangeAgainAndATitleDoesNot)
{
    cache->setMergeable(MergeableState::unknown);
    const QString movedHead = QString(40, u'd');
    onSync = [&] {
        if (syncs == 1)
            cache->setTitle(u"Fix the login, properly"_s);
        if (syncs == 2)
            cache->setHeadRefOid(movedHead);
    };
    open(2);
    view();
    ASSERT_TRUE(waitUntil([&] { return screen->loader().subject().headRefOid == movedHead; }));
    ASSERT_TRUE(waitUntil([&] { return screen->viewState() && !screen->loader().isLoading(); }));
    EXPECT_EQ(state().subject().headRefOid, movedHead);
    EXPECT_EQ(state().subject().title, u"Fix the login, properly"_s);
    EXPECT_EQ(state().record()->headRefOid(), movedHead);
    // The title changed by the load's own sync shows without a load of its
    // own: the files were listed once per head.
    qsizetype fileLists = 0;
    for (const LoopbackHttpServer::Request& request : github.requests())
        fileLists += request.path().endsWith("/pulls/12/files") ? 1 : 0;
    EXPECT_EQ(fileLists, 2);
}

TEST_F(GateScreenFlow, MarkingReadySyncsSoTheScreenSeesTheChangeReady)
{
    github.answerOperation(u"markPullRequestReadyForReview"_s,
                           R"({"data":{"markPullRequestReadyForReview":{"pullRequest":{"id":"PR_12"}}}})");
    cache->setIsDraft(true);
    open(1);
    view();
    ASSERT_TRUE(state().subject().isDraft);
    const int before = syncs;
    onSync = [&] { cache->setIsDraft(false); };
    std::optional<std::optional<QString>> answer;
    state().actions().onMarkReady([&](std::optional<QString> problem) { answer = problem; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_EQ(syncs, before + 1);
    // The screen reads the synced record when the store's change reaches it.
    EXPECT_TRUE(waitUntil([&] { return !state().subject().isDraft; }));
}

// The head branch is checked out in a clone here with a commit the forge has
// not seen; the push lasts until the forge was asked again whether the change
// merges.
TEST_F(GateScreenFlow, APushSyncsAndWaitsForTheForgeToDecideBeforeItEnds)
{
    GitFixture git;
    OriginClone::make(git);
    const auto [pushed, tip] = OriginClone::pushBranch(git, u"fix-login"_s, 1);
    cache->setHeadRefOid(pushed);
    checkoutOnBranch = [&](const QString&, const QString& branch) {
        return branch == u"fix-login"_s ? std::optional(git.path(u"clone"_s)) : std::nullopt;
    };
    cache->setMergeable(MergeableState::conflicting);
    open(1);
    view();
    ASSERT_TRUE(waitUntil([&] { return state().unpushed() == 1 && state().actions().onPush; }));

    // The forge has not decided since the push.
    cache->setMergeable(MergeableState::unknown);
    syncs = 0;
    waits.clear();
    std::optional<std::optional<QString>> answer;
    state().actions().onPush([&](std::optional<QString> problem) { answer = problem; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_EQ(git.git(u"origin.git"_s, {u"rev-parse"_s, u"fix-login"_s}), tip);
    EXPECT_EQ(syncs, 3);
    EXPECT_EQ(waits, (QList<std::chrono::seconds>{std::chrono::seconds(10), std::chrono::seconds(20)}));
}

TEST(BasePickerTest, ShowsTheBranchesNoneOrWhyThereAreNone)
{
    QWidget host;
    const QStringList nine{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s, u"i"_s};
    struct Case {
        const char* name;
        BasePicker::Bases answer;
        QStringList rows;
        QString text;
    };
    const QList<Case> cases{
        {"none", QStringList(), {}, u"There's no other branch to merge into."_s},
        {"nine", nine, nine, u"The diff changes, so your read starts over. Your notes stay."_s},
        {"refused", std::unexpected(u"Bad credentials"_s), {}, u"Bad credentials"_s},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::function<void(BasePicker::Bases)> answer;
        QStringList chosen;
        BasePicker picker([&](std::function<void(BasePicker::Bases)> done) { answer = std::move(done); },
                          [&](const QString& base) { chosen.append(base); }, &host);
        host.show();
        EXPECT_TRUE(picker.findChild<QProgressBar*>() != nullptr);
        answer(row.answer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(picker.shownNames(), row.rows);
        QStringList texts;
        for (const StyledLabel* label : picker.findChildren<StyledLabel*>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(row.text)) << texts.join(u" | "_s).toStdString();
        if (auto* list = picker.findChild<QuietScroll*>()) {
            EXPECT_LE(list->height(), 220);
        }
    }
}

// The screen's state without a forge: what the header says and how a merge
// starts.
class GateViewStateTest : public testing::Test {
protected:
    GateViewStateTest()
    {
        context = std::move(*ModelContext::open({StoreConfiguration{u"bench"_s, QString(), benchSchema()}}));
        record = context->insert(ModelObject::make<ReviewRecord>(u"PR_7"_s, gateHead));
        subject.number = 7;
        subject.title = u"Tidy"_s;
        subject.headRefOid = gateHead;
        subject.headRefName = u"tidy"_s;
        subject.baseRefName = u"main"_s;
        subject.createdAt = QDateTime::currentDateTimeUtc().addSecs(-2 * 3600);
    }

    GateViewState::Inputs inputs(int fileCount) const
    {
        GateViewState::Inputs made{.subject = subject, .record = record};
        for (int i = 1; i <= fileCount; ++i)
            made.files.append(GateFile{.id = standInFileID(i), .path = u"src/file%1.c"_s.arg(i)});
        return made;
    }

    std::unique_ptr<ModelContext> context;
    ReviewRecord* record = nullptr;
    GateSubject subject;
};

TEST_F(GateViewStateTest, TheHeaderLinesFollowTheChange)
{
    struct Case {
        const char* name;
        Provider provider;
        MergeableState mergeable;
        int files;
        QString meta;
        QString mergeState;
    };
    const QList<Case> cases{
        {"no files", Provider::github, MergeableState::mergeable, 0, u"tidy \u2192 main \u00B7 2 hours old \u00B7 0 files"_s,
         u"Merges cleanly into main"_s},
        {"one file", Provider::github, MergeableState::conflicting, 1,
         u"tidy \u2192 main \u00B7 2 hours old \u00B7 1 file"_s, u"Conflicts with main"_s},
        {"GitLab undecided", Provider::gitlab, MergeableState::unknown, 3,
         u"tidy \u2192 main \u00B7 2 hours old \u00B7 3 files"_s, u"GitLab is still working out whether this merges"_s},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        subject.provider = row.provider;
        subject.mergeable = row.mergeable;
        GateViewState state(*context, inputs(row.files));
        EXPECT_EQ(state.metaLine(), row.meta);
        EXPECT_EQ(state.mergeStateLine(), row.mergeState);
    }
}

TEST_F(GateViewStateTest, TheHeaderShowsWhatItHasAndTheConflictInTheDarkRed)
{
    QWidget host;
    subject.mergeable = MergeableState::conflicting;
    subject.checks = CIState::passed;
    GateViewState::Inputs given = inputs(1);
    given.projectName = QString();
    given.pipeline = CommitPipeline{.oid = gateHead};
    GateViewState state(*context, given);
    GateHeader header(state, AddressOpener(), &host);
    LookScope::set(&host, Look{Palette::of(Theme::light, Tint::tavrin), Theme::light, 1.0});

    // An empty project name shows no line; a pipeline without checks falls
    // back to the change's own state.
    EXPECT_EQ(header.findChild<StyledLabel*>(u"gateProject"_s), nullptr);
    auto* checks = header.findChild<StyledLabel*>(u"gateChecksText"_s);
    ASSERT_NE(checks, nullptr);
    EXPECT_EQ(checks->text(), u"Checks passing"_s);
    EXPECT_EQ(header.findChild<StyledLabel*>(u"gateMergeState"_s)->colour(), themeRed(Theme::dark));
    // No actions given: no pen and no way into Code.
    EXPECT_EQ(header.findChild<RetargetButton*>(), nullptr);
    EXPECT_EQ(header.findChild<QWidget*>(u"gateOpenInCode"_s), nullptr);

    // Finished, the checks line goes even with a failing pipeline.
    given.subject.finish = GateSubject::Finish{.merged = false};
    given.pipeline->checks = QList<CommitPipeline::Check>{{.name = u"ci"_s, .state = CIState::failed}};
    state.setInputs(given);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(header.findChild<QWidget*>(u"gateChecks"_s), nullptr);
}

TEST_F(GateViewStateTest, AMergeStartsOnceAndShowsWhatItAnswered)
{
    int calls = 0;
    GateViewState::Done finish;
    GateViewState::Inputs given = inputs(1);
    given.actions.onMerge = [&](GateViewState::Done done) {
        ++calls;
        finish = std::move(done);
    };
    GateViewState state(*context, given);
    state.setProblem(u"Earlier"_s);
    state.startMerge();
    EXPECT_TRUE(state.isMerging());
    EXPECT_EQ(state.problem(), std::nullopt);
    state.startMerge();
    EXPECT_EQ(calls, 1);

    finish(u"Base branch was modified"_s);
    EXPECT_FALSE(state.isMerging());
    EXPECT_EQ(state.problem(), u"Base branch was modified"_s);
}

} // namespace
