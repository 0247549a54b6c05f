#include "forge/deploy_watch.h"
#include "forge/github_client.h"
#include "platform/http_transport.h"
#include "gate/base_picker.h"
#include "gate/gate_header.h"
#include "gate/gate_placeholder.h"
#include "gate/gate_screen.h"
#include "gate/gate_view.h"
#include "gate/gate_view_state.h"
#include "gate/retarget_button.h"
#include "model/cached_commit.h"
#include "model/review_record.h"
#include "support/github_stand_in.h"
#include "support/wait_until.h"
#include "open_change_fixture.h"
#include "ui/look_scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString screensHead = u"4f2a9c81d07be5531a0c2e6f9b8d7c6a5e4f3a21"_s;

// Four changed files as a forge lists them: two with patches, a binary image
// and one too large to show; with `bump`, also a manifest that moves a
// dependency.
QByteArray screensFiles(bool bump = false)
{
    // `blob` picks the letter that is repeated into a 40-character id, so file 2 gets forty times
    // "c" and no two files share one.
    const auto file = [](int blob, const char* path, int added, int removed, const char* patch) {
        QJsonObject made{{"sha", QString(40, QChar(u'a' + blob))},
                         {"filename", QString::fromUtf8(path)},
                         {"status", "modified"},
                         {"additions", added},
                         {"deletions", removed},
                         {"changes", added + removed}};
        // Without a patch the key is left out altogether, not sent empty. The image and the lock
        // file both come this way and differ in their counts, 0 changes against 4200.
        if (patch)
            made.insert("patch", QString::fromUtf8(patch));
        return made;
    };
    QJsonArray files{
        file(0, "src/session/login_controller.ts", 6, 2,
             "@@ -10,8 +10,12 @@ export class LoginController {\n"
             "   constructor(private readonly store: SessionStore) {}\n"
             " \n"
             "   async signIn(user: string, password: string) {\n"
             "-    const token = await this.store.create(user, password);\n"
             "-    return token;\n"
             "+    const token = await this.store.create(user, password);\n"
             "+    if (!token) {\n"
             "+      throw new Error('Sign-in refused');\n"
             "+    }\n"
             "+    this.store.keep(token, { days: 30 });\n"
             "+    return token;\n"
             "   }\n"
             " \n"
             "   signOut() {\n"),
        file(1, "docs/guide/sessions.md", 3, 1,
             "@@ -1,4 +1,6 @@\n"
             " # Sessions\n"
             "-A session lasts a day.\n"
             "+A session lasts thirty days.\n"
             "+\n"
             "+Signing out ends it at once.\n"
             " \n"
             " See also the login page.\n"),
        file(2, "assets/login-hero.png", 0, 0, nullptr),
        file(3, "package-lock.json", 2400, 1800, nullptr),
    };
    // Added last, so the first four files keep their indexes and the manifest gets index 4, which
    // the dependency test selects.
    if (bump)
        files.append(file(4, "package.json", 2, 2,
                          "@@ -12,4 +12,4 @@\n"
                          "   \"dependencies\": {\n"
                          "-    \"react\": \"^18.2.0\",\n"
                          "-    \"zod\": \"^3.22.4\"\n"
                          "+    \"react\": \"^19.1.0\",\n"
                          "+    \"zod\": \"^3.23.8\"\n"
                          "   }"));
    return QJsonDocument(files).toJson(QJsonDocument::Compact);
}

// Renders the gate screen for a person to look at, in both themes and at
// both ends of the text scale, under screens/gate beside the test executable.
class GateScreensTest : public testing::Test {
protected:
    GateScreensTest()
    {
        // The same token is given to the client in show(), so its requests belong to this login.
        github.addLogin(u"t"_s, u"mona"_s);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Tests tick these items by their exact text.
        change.project->remote()->setReviewChecklist({u"Migrations run both ways"_s, u"Copy reviewed"_s});
        // Two days old against the 72 cooling hours set in show(), so an open gate is still
        // cooling unless a test moves this date back.
        cache().setCreatedAt(now.addDays(-2));
        cache().setBody(u"Keeps the session for thirty days and says so in the guide. "
                        "Signing in without a token now fails loudly instead of later."_s);
        cache().setChecks(CIState::passed);
        cache().setCommits({CachedCommit{.oid = u"9c1d2e3f4a5b6c7d8e9f00112233445566778899"_s,
                                         .messageHeadline = u"Keep sessions for thirty days"_s,
                                         .committedAt = now.addSecs(-3 * 3600)},
                            CachedCommit{.oid = u"1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d"_s,
                                         .messageHeadline = u"Say so in the guide"_s,
                                         .committedAt = now.addSecs(-40 * 60)}});
        // EXPECT and not ASSERT, here and below: ASSERT returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(context().save());
        folder = QCoreApplication::applicationDirPath() + u"/screens/gate"_s;
        EXPECT_TRUE(QDir().mkpath(folder));
        host.resize(1440, 860);
        host.show();
    }

    ModelContext& context() { return *change.context; }
    PullRequestCache& cache() { return *change.cache; }

    // The gate on the change, loaded; `open` false shows it merged.
    GateScreen& show(bool open = true, bool bump = false)
    {
        // Answers are handed out in the order they are queued. An open change gets a 502 before
        // its file list, so the gate has to go on with what the cache holds; a finished one gets
        // the file list as its first answer.
        if (open)
            github.answerNext(LoopbackHttpServer::Answer::json(502, "{}"));
        github.answerNext(LoopbackHttpServer::Answer::json(200, screensFiles(bump)));
        GateSubject subject = GateSubject::fromCache(cache());
        // Set on the subject alone. The cached change stays open, and the screen is given no cache
        // at all in this case.
        if (!open)
            subject.finish = GateSubject::Finish{.merged = true, .at = QDateTime::currentDateTimeUtc()};
        // On a second call the new screen is built before the old one is destroyed, so both are
        // children of `host` for a moment. The window's callbacks are stubs that report no local
        // clone, no checkout and no push tokens.
        screen = std::make_unique<GateScreen>(
            context(), *change.project, subject, open ? &cache() : nullptr,
            std::make_shared<GitHubClient>(transport, TokenStore::known(u"t"_s), github.baseAddress()),
            GateLoader::Window{
                .owner = &host,
                .showStatus = [](const QString&) {},
                .localClone = [](const QString&) { return std::optional<QString>(); },
                .checkoutOnBranch = [](const QString&, const QString&) { return std::optional<QString>(); },
                .pushTokens = [](const QObject*, const std::function<void(QStringList)>& done) { done({}); },
                .mergedBranch = [](const GateLoader::MergedBranch&) {},
                .deploys = {},
                .leaveGate = [] {},
                .openInCode = [](const QString&, const std::optional<QString>&) {},
            },
            GateScreen::Settings{.coolingHours = open ? 72 : 0, .backTo = u"board"_s}, &host);
        screen->resize(host.size());
        screen->show();
        // Loading runs through the event loop, and gateView() is null until it is done. Nothing
        // may touch the view before this wait has succeeded.
        EXPECT_TRUE(waitUntil([&] { return screen->gateView() != nullptr; }));
        return *screen;
    }

    // Valid only after show(). Do not keep the reference across another show(), which replaces the
    // screen that owns this state.
    GateViewState& state() { return *screen->viewState(); }

    void readAll()
    {
        for (int i = 0; i < state().files().size(); ++i) {
            // Marking a file also moves the selection, so the loop picks each index itself and
            // does not depend on where the advance lands.
            state().selectFile(i);
            state().markReadAndAdvance();
        }
    }

    void render(QWidget& widget, const QString& name)
    {
        // Two themes by two scales make four pictures a call, such as gate-draft-dark-1.6.png. A
        // name used twice overwrites the earlier pictures.
        for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
            for (double scale : {1.0, 1.6}) {
                // Set on `host` and not on `widget`, so whatever is rendered has to take its look
                // from the host it was built under.
                LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, scale});
                // The diff body colours its lines on the pool; once the pool
                // is done, the result reaches it through the event loop.
                QCoreApplication::processEvents();
                QThreadPool::globalInstance()->waitForDone();
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                const QString file = u"%1/%2-%3-%4.png"_s.arg(folder, name, QLatin1StringView(themeName),
                                                              QString::number(scale, 'f', 1));
                // A failed ASSERT leaves only this function; the test that called it goes on with
                // its next step.
                ASSERT_TRUE(widget.grab().toImage().save(file)) << file.toStdString();
            }
        }
    }

    // Members are destroyed from the last to the first, and the order matters: the screen goes
    // before `host`, its parent, which would otherwise delete it a second time, and both go before
    // the cached change, the transport and the server they use.
    GitHubStandIn github;
    HTTPTransport transport;
    OpenChangeFixture change{screensHead};
    QWidget host;
    std::unique_ptr<GateScreen> screen;
    QString folder;
};

TEST_F(GateScreensTest, RendersTheGateWhileReadingAndOnceRead)
{
    show();
    // A note on a line of the shown file, one check ticked, the second file read.
    ASSERT_TRUE(state()
                    .record()
                    ->setNotes({GateNote{.path = u"src/session/login_controller.ts"_s, .line = 14,
                                         .text = u"Thirty days should come from the settings."_s}},
                               QDateTime::currentDateTimeUtc())
                    .has_value());
    state().record()->toggleItem(u"Copy reviewed"_s, QDateTime::currentDateTimeUtc());
    state().selectFile(1);
    state().markReadAndAdvance();
    // Marking moved the selection on, so the first file, the one with the note, is picked again.
    state().selectFile(0);
    render(*screen, u"gate-unified"_s);

    state().setMode(DiffMode::split);
    render(*screen, u"gate-split"_s);

    state().setMode(DiffMode::unified);
    // The image, which came without a patch, so the body has no diff to draw.
    state().selectFile(2);
    render(*screen, u"gate-binary-file"_s);

    readAll();
    // Only this item is toggled: "Copy reviewed" was ticked above, and toggling it again would
    // clear it. With both ticked and all files read, the two-day-old change is still inside its 72
    // hours.
    state().record()->toggleItem(u"Migrations run both ways"_s, QDateTime::currentDateTimeUtc());
    state().setShowCommits(true);
    render(*screen, u"gate-read-through"_s);
}

TEST_F(GateScreensTest, RendersTheMergeOpenADraftAndAConflict)
{
    // Clears what the fixture leaves in the way of a merge: the checklist goes, and five days is
    // 120 hours, past the 72 of cooling. After readAll() nothing holds the merge back.
    change.project->remote()->setReviewChecklist({});
    cache().setCreatedAt(QDateTime::currentDateTimeUtc().addDays(-5));
    show();
    readAll();
    render(*screen, u"gate-merge-open"_s);

    state().setProblem(u"Base branch was modified. Review and try the merge again."_s);
    render(*screen, u"gate-merge-problem"_s);

    cache().setIsDraft(true);
    show();
    render(*screen, u"gate-draft"_s);

    // Taken back first, so that the next picture shows the conflict alone and not a draft as well.
    cache().setIsDraft(false);
    cache().setMergeable(MergeableState::conflicting);
    show();
    render(*screen, u"gate-conflict"_s);
}

TEST_F(GateScreensTest, RendersTheBriefOfAChangeThatMovesDependencies)
{
    show(true, true);
    state().selectFile(4);
    render(*screen, u"gate-dependency-brief"_s);
}

TEST_F(GateScreensTest, RendersAFinishedChange)
{
    show(false);
    render(*screen, u"gate-finished"_s);
}

TEST_F(GateScreensTest, RendersTheLoadingAndFailedPlaceholders)
{
    struct Case {
        QString name;
        std::optional<QString> failure;
        std::optional<GatePlaceholder::SignIn> signIn;
    };
    GateSubject described = GateSubject::fromCache(cache());
    // Bold and code marks in the body show whether the placeholder formats the description or
    // prints it raw.
    described.body = u"Keeps the session when the **password** changes, and the `remember me` box with it. "
                     u"The old cookie is read once more and then dropped."_s;
    const GatePlaceholder::SignIn signIn{
        .commits = {CachedCommit{QString(40, u'a'), u"Keep the session on a new password"_s, std::nullopt},
                    CachedCommit{QString(40, u'b'), u"Drop the old cookie after one more read"_s, std::nullopt}},
        .openConnections = [] {}};
    // No failure means still loading, a failure alone means failed, and a failure together with a
    // sign-in offers the connection.
    const Case cases[] = {
        {u"gate-loading"_s, std::nullopt, std::nullopt},
        {u"gate-failed"_s, u"GitHub answered 404: Not Found"_s, std::nullopt},
        {u"gate-sign-in"_s, u"Tavrin is not connected to GitHub yet."_s, signIn},
    };
    for (const Case& test : cases) {
        // Built directly under `host`, without show(), so no forge answer is needed. It lives for
        // one round and is gone before the next is built.
        GatePlaceholder placeholder(described, test.failure, test.signIn, [] {}, [] {}, &host);
        placeholder.resize(host.size());
        placeholder.show();
        render(placeholder, test.name);
    }
}

TEST_F(GateScreensTest, RendersTheBasePicker)
{
    // Matched by operation name, not by turn, so it does not disturb the answers that show()
    // queues. The long branch name is there to make the picker shorten it.
    github.answerOperation(u"Branches"_s, R"({"data":{"repository":{"defaultBranchRef":{"name":"main"},"refs":{"nodes":[
        {"name":"fix-login","target":{"oid":"h"}},{"name":"release/2026-winter","target":{"oid":"r"}},
        {"name":"next","target":{"oid":"n"}},{"name":"main","target":{"oid":"m"}},
        {"name":"feature/a-branch-name-long-enough-to-lose-its-middle-in-the-picker","target":{"oid":"f"}}]}}}})");
    show();
    GateHeader& header = *screen->gateView()->header();
    header.showBases();
    // Looked up after showBases(), which has to have put the picker into the popover first.
    auto* picker = header.basesPopover()->findChild<BasePicker*>();
    // Empty until the branch list has arrived; rendering earlier would picture a picker without
    // its branches.
    ASSERT_TRUE(waitUntil([&] { return picker->bases().has_value(); }));
    // The rows came after the popover was opened, so it is fitted to them before the picture is
    // taken.
    header.basesPopover()->adjustSize();
    render(*header.basesPopover(), u"gate-base-picker"_s);
}

} // namespace
