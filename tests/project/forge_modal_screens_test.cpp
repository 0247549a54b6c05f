#include "demo_screens_fixture.h"
#include "forge_modal_fixture.h"

#include "account/supabase_auth.h"
#include "project/new_change_modal.h"
#include "project/provider_tabs.h"
#include "project/repo_picker_modal.h"
#include "project/repo_row.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"
#include "ui/quiet_button.h"

#include <QTest>

namespace {

// Renders the connect modal and the open-a-change modal over the demo bench
// against the stand-ins, with a list, empty, failed and waiting, under
// screens/forge.
class ForgeModalScreensTest : public DemoScreensTest {
protected:
    ForgeModalScreensTest() : DemoScreensTest(QStringLiteral("forge")) {}

    void SetUp() override
    {
        DemoScreensTest::SetUp();
        // The images are grabs of the host, so this size is the size of each picture.
        host.resize(1280, 860);
        host.show();
        const QList<Project*> all = context->fetch<Project>().value();
        // Finished projects are left out. The rest keep the order of the fetch, and the tests pick
        // from them by index.
        for (Project* project : all)
            if (!project->isFinished())
                projects.append(project);
        // The tests reach as far as projects[2], so fewer than three must stop here.
        ASSERT_GE(projects.size(), 3);
    }

    // Sets the project's remote to a new one. The id is the same for each link, so owner, name and
    // provider are what tell two remotes apart.
    void link(Project* project, const char* owner, const char* name, Provider provider = Provider::github)
    {
        project->setRemote(context->insert(ModelObject::make<RemoteSource>(
            QString::fromLatin1(owner), QString::fromLatin1(name), QStringLiteral("77"), provider)));
    }

    // A push `days` back, as GitHub writes it.
    static QString pushedAgo(double days)
    {
        // Fractions of a day are allowed: 0.1 gives 8640 seconds, or 2 hours 24 minutes back. The
        // time is UTC, so the text ends in Z.
        return QDateTime::currentDateTimeUtc().addSecs(qint64(-days * 86400)).toString(Qt::ISODate);
    }

    // A forge whose every request stalls, for the waiting screens.
    std::shared_ptr<const Forge> stalledForge()
    {
        // This is a GitLab client whichever provider was asked for. That does not matter while no
        // answer arrives.
        return std::make_shared<GitLabClient>(
            forges.transport, TokenStore::known(QStringLiteral("t-gl")), stalled.baseAddress(),
            forges.tokens);
    }

    // The state is told which project the picker is for before the modal is made. The modal
    // becomes a child of `host`, which is why it shows up when the host is rendered; the caller
    // deletes it.
    RepoPickerModal* picker(Project* project, RepoPickerState::Sources sources)
    {
        state.modals().setRepoPickerProjectID(project->id());
        auto* modal = new RepoPickerModal(state, *context, project->id(), std::move(sources), &host);
        modal->show();
        return modal;
    }

    // Works like `picker`, with the project recorded in the branch modals instead. A null `local`
    // opens the modal without a local branch.
    NewChangeModal* changeModal(Project* project, std::optional<BranchModals::LocalBranch> local,
                                NewChangeFlow::Services services)
    {
        state.branchModals().setOpeningChangeProjectID(project->id());
        auto* modal = new NewChangeModal(state, *context, project->id(), local, std::move(services), &host);
        modal->show();
        return modal;
    }

    static void chooseGitLab(const RepoPickerModal& modal)
    {
        // Segment 1 is the GitLab tab. The click goes through the tab strip's own geometry, so it
        // depends on the order of the tabs.
        QTest::mouseClick(modal.tabs(), Qt::LeftButton, {}, modal.tabs()->segmentRects()[1].center().toPoint());
    }

    QList<Project*> projects;
    ForgeStandIns forges{defaults};
    // An empty optional means that the server gives no answer to the request.
    LoopbackHttpServer stalled{
        [](const LoopbackHttpServer::Request&) { return std::optional<LoopbackHttpServer::Answer>(); }};
};

// Two of the repositories belong to "mona" and two to "bea", so a full list of four needs both
// logins to have answered. Their pushes lie 5, 0.1 and 13 days back, and one has no push date.
TEST_F(ForgeModalScreensTest, RendersTheRepositoryPicker)
{
    link(projects[0], "harbor", "lights");
    link(projects[1], "harbor", "kiln");
    forges.github.addRepository(
        {QStringLiteral("harbor"), QStringLiteral("lights"), {QStringLiteral("mona")}, false, pushedAgo(5), 0});
    forges.github.addRepository(
        {QStringLiteral("harbor"), QStringLiteral("kiln"), {QStringLiteral("bea")}, false, pushedAgo(0.1), 0});
    forges.github.addRepository(
        {QStringLiteral("harbor"), QStringLiteral("tide"), {QStringLiteral("bea")}, false, pushedAgo(13), 0});
    // The name is far too long for a row, so the image shows how the row copes with it.
    forges.github.addRepository(
        {QStringLiteral("some-organisation"),
         QStringLiteral("a-repository-with-a-very-long-name-that-will-not-fit-in-the-row-at-all"),
         {QStringLiteral("mona")},
         true,
         QString(),
         0});
    {
        RepoPickerModal* modal = picker(projects[0], forges.pickerSources());
        // Rendering before the rows are in would save the waiting state under the name of the
        // list.
        ASSERT_TRUE(waitUntil([&] { return modal->rows().size() == 4; }));
        QTest::mouseClick(modal->rows()[2], Qt::LeftButton);
        renderEveryLook(host, QStringLiteral("picker-list"));
        delete modal;
    }
    {
        RepoPickerModal* modal = picker(projects[2], forges.pickerSources());
        chooseGitLab(*modal);
        ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<RepoPickerState::Loaded>(modal->state().phase()); }));
        renderEveryLook(host, QStringLiteral("picker-empty"));
        delete modal;
    }
    {
        // Signing out comes after the block that needs GitLab signed in, and it is not undone. The
        // last picker below uses GitHub and is not affected.
        forges.signedIn.remove(Provider::gitlab);
        RepoPickerModal* modal = picker(projects[2], forges.pickerSources());
        chooseGitLab(*modal);
        renderEveryLook(host, QStringLiteral("picker-error"));
        delete modal;
    }
    {
        // Signed in but never answered, the list stays in its waiting state through all four
        // renders.
        RepoPickerModal* modal = picker(projects[2], {.signedIn = [](Provider) { return true; },
                                                      .forge = [this](Provider) { return stalledForge(); }});
        renderEveryLook(host, QStringLiteral("picker-busy"));
        delete modal;
    }
    // Comes after the other picker images, so those are written even where no secret service is
    // present.
    requireSecretService();
    // A skip or a fatal failure inside a called function ends just that function, so the test has
    // to look for both and return by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    {
        // A disconnect waiting for an account that does not answer.
        const Keychain keychain = freshTestKeychain();
        // The token is stored before the account is made. The account then reaches signedIn
        // although its server never answers.
        ASSERT_TRUE(WaitingTokens::save(TokenStore(keychain), QStringLiteral("refresh"),
                                        SupabaseAuth::refreshTokenItem.toString()));
        HTTPTransport transport;
        SupabaseAuth account({.baseURL = stalled.baseAddress(), .anonKey = "key", .siteURL = stalled.baseAddress()},
                             TokenStore(keychain), transport, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return account.phase().kind == SupabaseAuth::Phase::Kind::signedIn; }));
        // Lent once the list is in: signed in, the list would wait for the
        // account's repositories as well.
        RepoPickerModal* modal = picker(projects[0], forges.pickerSources());
        ASSERT_TRUE(waitUntil([&] { return modal->rows().size() == 4; }));
        wide.setAccount(&account);
        QTest::mouseClick(modal->disconnectButton(), Qt::LeftButton);
        // The account's server stalls, so the disconnect stays under way and can be rendered.
        ASSERT_TRUE(modal->state().isPlacing());
        renderEveryLook(host, QStringLiteral("picker-disconnecting"));
        delete modal;
        // `account` is a local of this block. It must be taken back before the block ends, or
        // `wide` would keep a pointer to a destroyed object.
        wide.setAccount(nullptr);
        (void)keychain.remove(SupabaseAuth::refreshTokenItem.toString());
    }
}

TEST_F(ForgeModalScreensTest, RendersTheOpenChangeModal)
{
    link(projects[0], "harbor", "lights");
    // "feature/content-model" has no headline, so the form is also drawn with that field missing.
    // Its name matches the local branch below.
    forges.github.answerOperation(QStringLiteral("Branches"),
                                  R"({"data":{"repository":{"defaultBranchRef":{"name":"main"},"refs":{"nodes":[
        {"name":"main","target":{"oid":"77ab03e1","messageHeadline":"Release 4","committedDate":"2026-03-01T00:00:00Z"}},
        {"name":"feature/content-model","target":{"oid":"9c1e2f04aa","committedDate":"2026-03-02T00:00:00Z"}},
        {"name":"fix/empty-state","target":{"oid":"4d5e6f7a8b","messageHeadline":"Show the empty state","committedDate":"2026-03-03T00:00:00Z"}}]}}}})");
    const BranchModals::LocalBranch local{QStringLiteral("feature/content-model"),
                                          QUrl::fromLocalFile(QStringLiteral("/nonexistent")), 2};
    {
        NewChangeModal* modal = changeModal(projects[0], local, forges.changeServices());
        ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<NewChangeState::Loaded>(modal->state().phase()); }));
        // Opens the choice of base, so that it is part of the image.
        modal->state().toggleChoosingBase();
        renderEveryLook(host, QStringLiteral("change-form"));
        // An open under way: the change is opened and being read in.
        modal->state().setOpening(true);
        modal->state().setArriving(NewChangeState::Arriving{42, QStringLiteral("PR_42")});
        renderEveryLook(host, QStringLiteral("change-arriving"));
        delete modal;
    }
    {
        // The answer now holds just main, which is also the default branch, so there is no other
        // branch to open a change from.
        forges.github.answerOperation(QStringLiteral("Branches"),
                                      R"({"data":{"repository":{"defaultBranchRef":{"name":"main"},"refs":{"nodes":[
            {"name":"main","target":{"oid":"77ab03e1","messageHeadline":"Release 4"}}]}}}})");
        NewChangeModal* modal = changeModal(projects[0], std::nullopt, forges.changeServices());
        ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<NewChangeState::Loaded>(modal->state().phase()); }));
        renderEveryLook(host, QStringLiteral("change-empty"));
        delete modal;
    }
    {
        // projects[2] gets no link in this test, unlike the other two, and the modal is rendered
        // without waiting for a load.
        NewChangeModal* modal = changeModal(projects[2], std::nullopt, forges.changeServices());
        renderEveryLook(host, QStringLiteral("change-error"));
        delete modal;
    }
    {
        // Linked as GitLab to agree with the client that stalledForge returns.
        link(projects[1], "harbor", "kiln", Provider::gitlab);
        NewChangeModal* modal = changeModal(
            projects[1], std::nullopt,
            {.forge = [this](Provider) { return stalledForge(); }, .pushTokens = [](const RemoteSource*, const QObject*, const std::function<void(QStringList)>& done) { done({}); }});
        renderEveryLook(host, QStringLiteral("change-busy"));
        delete modal;
    }
}

} // namespace
