/*
 * Builds the review screen for a chosen project, or a plain notice when there are no forge
 * services or nothing to review. The subject comes from the choice's cache or from the closed
 * change in the state. What the screen needs of the window, the forges and the local clones is
 * passed as callbacks in its hooks and settings. These hold plain pointers to the state, project,
 * model context and forges, which must outlive them.
 */
#include "bench/gate_section.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "bench/empty_section.h"
#include "bench/section_choice.h"
#include "code/workspace/code_workspace.h"
#include "forge/deploy_watch.h"
#include "forge/forge_services.h"
#include "forge/sync_service.h"
#include "gate/gate_screen.h"
#include "model/project.h"
#include "screenkit/link_routing.h"

using namespace Qt::StringLiterals;

QWidget* makeGateSection(AppState& state, ModelContext& context, const SectionChoice& choice,
                         std::function<void()> openConnections)
{
    // Dereferenced unchecked: the caller must pass a choice that has a project.
    Project& project = *choice.project;
    ForgeServices* forges = state.wide().forges();
    std::optional<GateSubject> subject;
    // The cache is used only for an open gate. Any other choice, and an open one without a cache,
    // falls to the state's closed change, which may be absent too.
    if (choice.kind == SectionChoice::Kind::gateOpen && choice.cache)
        subject = GateSubject::fromCache(*choice.cache);
    else if (const std::optional<ClosedChange> closed = state.gate().gateClosedChange())
        subject = GateSubject::fromClosed(*closed, choice.provider, QDateTime::currentDateTimeUtc());
    if (!forges || !subject)
        return new EmptySection(u"Review of \u201C%1\u201D"_s.arg(project.name()),
                                u"The forges are not reachable in this window."_s);

    // Past the check above, `forges` and `subject` are both set, so the code below uses them
    // without asking again.
    AppState* window = &state;
    GateLoader::Window hooks{
        .owner = window,
        .showStatus = [window](const QString& text) { window->wide().showReadStatus(text); },
        .localClone = [defaults = &state.defaults()](
                          const QString& remotePath) { return CloneDiscovery::localClone(*defaults, remotePath); },
        .checkoutOnBranch =
            [defaults = &state.defaults()](const QString& remotePath, const QString& branch) {
                return CloneDiscovery::checkoutOnBranch(*defaults, remotePath, branch);
            },
        .pushTokens =
            [forges, project = &project](const QObject* context, std::function<void(QStringList)> done) {
                // The remote is read at each call, so the tokens are asked for the one the project
                // has then.
                forges->pushTokens(project->remote(), context, std::move(done));
            },
        .mergedBranch =
            [window](const GateLoader::MergedBranch& merged) {
                // Only placed in the state: CodeHandoff hears the change, opens the repository
                // with the merged branch and clears the request.
                window->codeRequests().setMergedBranch(
                    CodeRequests::MergedBranch{merged.remotePath, merged.branch, merged.mergedHead, merged.ref});
            },
        .deploys = &forges->deploys(),
        .leaveGate = [window] { window->closeGate(); },
        .openInCode =
            [window, project = &project](const QString& branch, const std::optional<QString>& draft) {
                window->openInCode(*project, branch, draft);
            },
        .openConnections = std::move(openConnections),
    };
    // The cooling hours, merge method and back title are read once, as the screen is built; the
    // sync callback takes its time at each call.
    GateScreen::Settings settings{
        .coolingHours = state.wide().coolingHours(),
        .mergeMethod = state.wide().mergeMethod(),
        .backTo = state.navigation().backTitle(),
        .opener = LinkRouting::opener(state),
        .syncProject =
            [forges, project = &project, context = &context](const QObject* receiver, std::function<void()> then) {
                // Syncs this one project. The result is dropped, so `then` learns that the sync
                // ended but not how.
                forges->syncService().sync({project}, *context, QDateTime::currentDateTimeUtc(), receiver,
                                           [then = std::move(then)](const auto&) { then(); });
            },
    };
    // The cache goes along only for an open gate, so a choice of another kind passes null even if
    // it carries one. Subject, hooks and settings are moved from and must not be used after this.
    return new GateScreen(context, project, std::move(*subject),
                          choice.kind == SectionChoice::Kind::gateOpen ? choice.cache : nullptr,
                          forges->forgeFor(project.remote()), std::move(hooks), std::move(settings));
}
