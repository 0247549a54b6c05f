/*
 * Shows a task, a change, a project or a view in a window, and answers with words for what was
 * shown. A window is chosen first, then the body is read, and the first field present in the order
 * task, change, project, view decides; the later ones are ignored, except that a change needs its
 * project. Each branch looks up its object before it calls the window, so a failed lookup shows
 * nothing.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_text.h"
#include "agentapi/agent_window.h"
#include "agentapi/records/request_body.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/provider.h"
#include "model/pull_request_cache.h"

#include <QJsonObject>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct ViewWord {
    QLatin1StringView word;
    AgentWindow::View view;
};

// The words must be lower case, since show lowers the caller's word before it looks here; an entry
// with a capital would never match.
constexpr auto viewWords = std::to_array<ViewWord>({
    {"board"_L1, AgentWindow::View::board},
    {"list"_L1, AgentWindow::View::list},
    {"week"_L1, AgentWindow::View::week},
    {"stack"_L1, AgentWindow::View::stack},
    {"projects"_L1, AgentWindow::View::projects},
    {"packages"_L1, AgentWindow::View::packages},
    {"services"_L1, AgentWindow::View::services},
    {"code"_L1, AgentWindow::View::code},
});

// The shared reply of the branches that succeed, such as {"shown": "the week"}.
HTTPResponse shown(const QString& what)
{
    return HTTPResponse::json(QJsonObject{{u"shown"_s, what}});
}

} // namespace

HTTPResponse AgentRoutes::show(AgentAPI& api, const AgentAPI::Call& call)
{
    // Owns a window if chooseWindow puts one here. It has to live until the route returns, because
    // the plain pointer beside it may point into it.
    std::unique_ptr<AgentWindow> lent;
    AgentWindow* window = api.chooseWindow(lent);
    if (!window)
        return HTTPResponse::error(u"There's no window to show it in."_s, 503);

    std::optional<RequestBody> body = RequestBody::parse(call.request.body);
    // Each read allows for a body that didn't parse, because the check for that comes after the
    // four of them.
    const std::optional<QString> project = body ? body->text(u"project"_s) : std::nullopt;
    const std::optional<QString> task = body ? body->text(u"task"_s) : std::nullopt;
    const std::optional<QString> view = body ? body->text(u"view"_s) : std::nullopt;
    const std::optional<int> change = body ? body->integer(u"change"_s) : std::nullopt;
    if (!body || !body->readable())
        return HTTPResponse::error(u"Expected a JSON object with a project, a task, a change or a view."_s, 400);

    // Every refusal comes before the window is touched.
    if (task) {
        const AgentAPI::Found<ProjectTask*> found = AgentAPI::findTask(task, *api.context);
        if (!found)
            return found.error();
        window->showTask(**found);
        return shown(AgentText::quoted((*found)->title()));
    }
    // Has to be tested before the project alone, or a request with both would only show the
    // project.
    if (change) {
        if (!project)
            return HTTPResponse::error(u"A change is shown on its project: give the project too."_s, 400);
        const AgentAPI::Found<Project*> found = AgentAPI::findProject(*project, *api.context);
        if (!found)
            return found.error();
        QList<PullRequestCache*> open = (*found)->livePullRequests();
        // If two of the project's changes had the same number, the find below would take the one
        // created first.
        std::ranges::stable_sort(open, {}, &PullRequestCache::createdAt);
        const auto picked = std::ranges::find(open, *change, &PullRequestCache::number);
        if (picked == open.end())
            return HTTPResponse::error((*found)->name() + u" has no open change "_s + QString::number(*change) +
                                           u". list_changes has them."_s,
                                       404);
        window->showChange(**found, **picked);
        // The provider decides how the number is written in the reply.
        const Provider provider = (*picked)->isGitLab() ? Provider::gitlab : Provider::github;
        return shown(changeNumberText(provider, *change) + u" in the gate"_s);
    }
    if (project) {
        const AgentAPI::Found<Project*> found = AgentAPI::findProject(*project, *api.context);
        if (!found)
            return found.error();
        window->showProject(**found);
        return shown((*found)->name());
    }
    if (view) {
        // "Week" matches as "week", but spaces aren't trimmed, so " week" is refused.
        const QString word = view->toLower();
        const auto known = std::ranges::find(viewWords, word, &ViewWord::word);
        if (known == viewWords.end())
            return HTTPResponse::error(u"view is board, list, week, stack, packages, services or code."_s, 400);
        window->showView(known->view);
        return shown(u"the "_s + word);
    }
    return HTTPResponse::error(u"Say what to show: a project, a task, a change or a view."_s, 400);
}
