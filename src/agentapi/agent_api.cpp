/*
 * Answers the local agent API: `requestHandler` makes one `AgentAPI` for each request and `handle`
 * takes it through the path check, the write limit, the saving of pending edits and the route
 * table. Handlers get the API and a `Call` and return a reply, refusals included. The write
 * limiter and the kept project list are the state shared between requests. `saveWrite` either
 * keeps a write or rolls it back, and its 503 is also what makes `handle` give back the place
 * taken under the limit.
 */
#include "agentapi/agent_api.h"

#include "agentapi/agent_routes.h"
#include "agentapi/agent_text.h"
#include "agentapi/agent_window.h"
#include "agentapi/project_list_cache.h"
#include "agentapi/records/category_dto.h"
#include "agentapi/records/day_dto.h"
#include "agentapi/records/json_list.h"
#include "agentapi/records/task_dto.h"
#include "agentapi/write_limiter.h"
#include "model/bench_save.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"

#include <QStringList>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using RouteHandler = HTTPResponse (*)(AgentAPI& api, const AgentAPI::Call& call);

// One route: a method, a path under /v1 whose "{id}" segment matches any one
// segment, and what answers it.
struct Route {
    QLatin1StringView method;
    QLatin1StringView path;
    // A plain function pointer, which lets the table be constexpr; whatever a handler needs has to
    // come through its two arguments.
    RouteHandler handler;
};

HTTPResponse projects(AgentAPI& api, const AgentAPI::Call&)
{
    return api.projectList ? api.projectList->reply(api) : ProjectListCache::fresh(api);
}

HTTPResponse categories(AgentAPI& api, const AgentAPI::Call&)
{
    return HTTPResponse::json(jsonList(api.listCategories()));
}

HTTPResponse week(AgentAPI& api, const AgentAPI::Call& call)
{
    const QHash<QString, QString> query = call.request.query();
    // Without "from" the current moment is passed on, not the start of a day.
    QDateTime from = api.now;
    // A "from" that is present but empty counts as given, so it goes through `readDayWord` and
    // does not fall back to now.
    if (const auto given = query.constFind(u"from"_s); given != query.constEnd()) {
        const auto day = AgentAPI::readDayWord(*given, api.now, api.calendar);
        if (!day)
            return HTTPResponse::error(u"from must be YYYY-MM-DD, today or tomorrow."_s, 400);
        from = *day;
    }
    return HTTPResponse::json(jsonList(api.week(from)));
}

HTTPResponse projectTasks(AgentAPI& api, const AgentAPI::Call& call)
{
    const Project* project = AgentAPI::projectByID(call.id, *api.context);
    if (!project)
        return HTTPResponse::error(u"No project with that id."_s, 404);
    return HTTPResponse::json(jsonList(api.projectTasks(*project)));
}

HTTPResponse createProject(AgentAPI& api, const AgentAPI::Call& call)
{
    return api.createProject(call.request.body, call.client);
}

HTTPResponse createTask(AgentAPI& api, const AgentAPI::Call& call)
{
    return api.createTask(call.request.body, call.client);
}

HTTPResponse undo(AgentAPI& api, const AgentAPI::Call& call)
{
    return api.undo(call.client);
}

HTTPResponse handIn(AgentAPI& api, const AgentAPI::Call& call)
{
    // Calling an empty `std::function` throws, so the missing service has to be turned into a
    // reply here.
    if (!api.handIn)
        return HTTPResponse::error(u"This bench takes no hand-ins. Tell the person the work is on its branch."_s, 503);
    return api.handIn(call);
}

// Tested in this order; the first route whose method and path match answers.
constexpr auto routes = std::to_array<Route>({
    {"GET"_L1, "projects"_L1, projects},
    {"GET"_L1, "categories"_L1, categories},
    {"GET"_L1, "week"_L1, week},
    {"GET"_L1, "projects/{id}/tasks"_L1, projectTasks},
    {"GET"_L1, "projects/{id}/upgrades"_L1, AgentRoutes::projectUpgrades},
    {"POST"_L1, "projects"_L1, createProject},
    {"POST"_L1, "tasks"_L1, createTask},
    {"PATCH"_L1, "tasks/{id}"_L1, AgentRoutes::updateTaskAtPath},
    {"POST"_L1, "tasks/update"_L1, AgentRoutes::updateNamedTask},
    {"POST"_L1, "tasks/move"_L1, AgentRoutes::moveTask},
    {"POST"_L1, "tasks/plan"_L1, AgentRoutes::planTask},
    {"POST"_L1, "tasks/unplan"_L1, AgentRoutes::unplanTask},
    {"GET"_L1, "tasks/attachment"_L1, AgentRoutes::readAttachment},
    {"GET"_L1, "timer"_L1, AgentRoutes::timerStatus},
    {"POST"_L1, "timer/start"_L1, AgentRoutes::startTimer},
    {"POST"_L1, "timer/stop"_L1, AgentRoutes::stopTimer},
    {"POST"_L1, "time"_L1, AgentRoutes::logTime},
    {"POST"_L1, "projects/update"_L1, AgentRoutes::updateProject},
    {"POST"_L1, "projects/complete"_L1, AgentRoutes::completeProject},
    {"POST"_L1, "projects/delete"_L1, AgentRoutes::deleteProject},
    {"POST"_L1, "tasks/delete"_L1, AgentRoutes::deleteTask},
    {"POST"_L1, "tasks/handoff"_L1, AgentRoutes::handOff},
    {"GET"_L1, "time"_L1, AgentRoutes::listTime},
    {"POST"_L1, "time/update"_L1, AgentRoutes::updateTime},
    {"POST"_L1, "time/delete"_L1, AgentRoutes::deleteTime},
    {"POST"_L1, "undo"_L1, undo},
    {"GET"_L1, "changes"_L1, AgentRoutes::listChanges},
    {"GET"_L1, "services"_L1, AgentRoutes::listServices},
    {"POST"_L1, "show"_L1, AgentRoutes::show},
    {"POST"_L1, "handins"_L1, handIn},
});

// The paths whose POST creates something and so counts against the write limit.
constexpr auto limitedPaths = std::to_array<QLatin1StringView>({"projects"_L1, "tasks"_L1, "time"_L1});

// Whether the route's path matches the segments; the {id} segment, when there
// is one, goes to `id`.
bool matches(QLatin1StringView path, const QStringList& segments, QString& id)
{
    const QStringList pattern = QString(path).split(u'/');
    // Equal lengths keep `segments[i]` in range below, and mean that "{id}" stands for exactly one
    // segment.
    if (pattern.size() != segments.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // `id` is set before the remaining segments are compared, so a failed match can leave a
        // value in it: "projects/7/upgrades" tried on "projects/{id}/tasks" sets 7 and returns
        // false.
        if (pattern[i] == "{id}"_L1)
            id = segments[i];
        else if (pattern[i] != segments[i])
            return false;
    }
    return true;
}

} // namespace

HTTPResponse AgentAPI::handle(const HTTPRequest& request)
{
    QStringList segments = request.segments();
    if (segments.isEmpty() || segments.first() != u"v1"_s)
        return HTTPResponse::error(u"Unknown path. Routes live under /v1."_s, 404);
    // A bare "/v1" leaves no segments here; it matches no route and ends in the 404 at the bottom.
    segments.removeFirst();

    // The size test comes before `first()`, which needs a non-empty list. It also limits the count
    // to the bare paths: POST /v1/tasks counts, POST /v1/tasks/move does not. Without a limiter
    // nothing is counted.
    const bool counted = limiter && request.method == u"POST"_s && segments.size() == 1 &&
                         std::ranges::find(limitedPaths, segments.first()) != limitedPaths.end();
    if (counted && !limiter->allow(now))
        return HTTPResponse::error(
            u"Too many new projects, tasks and time entries in the last minute. Wait, then add what is left."_s, 429);

    // A write rolls back whatever is pending when its save fails, so edits an
    // earlier save could not keep must be saved first, or left alone.
    if (request.method != u"GET"_s && context && context->hasChanges()) {
        if (auto saved = saveBench(*context, now); !saved) {
            // The request stops before its route, so it gives back the place it took under the
            // limit.
            if (counted)
                limiter->release(now);
            return notSaved(saved.error());
        }
    }

    const QString caller = client(request);
    for (const Route& route : routes) {
        // Fresh for each route, because a failed match may have filled it.
        QString id;
        if (request.method == route.method && matches(route.path, segments, id)) {
            // `Call` holds the request by reference and lasts only for this call. Afterwards a
            // reply of 500 or more frees the counted place, while a refusal such as 400 keeps it.
            HTTPResponse response = route.handler(*this, Call{request, caller, id});
            // Nothing was created when the server failed to create it.
            if (counted && response.status >= 500)
                limiter->release(now);
            return response;
        }
    }
    // A known path with the wrong method ends here too, as a 404.
    return HTTPResponse::error(u"No route for "_s + request.method + u' ' + request.path + u'.', 404);
}

QString AgentAPI::client(const HTTPRequest& request)
{
    // Trimming comes before the cut, so leading blanks do not use up the 60 characters.
    const QString name = AgentText::trimmedBlanks(request.headers.value(u"x-tavrin-client"_s));
    return name.isEmpty() ? u"agent"_s : AgentText::firstCharacters(name, 60);
}

std::optional<HTTPResponse> AgentAPI::oversizedText(std::initializer_list<std::optional<QString>> texts)
{
    constexpr qsizetype limit = 16384;
    for (const std::optional<QString>& text : texts) {
        // Counts UTF-8 bytes, not QString units: 10000 times "é" is 20000 bytes and refused, while
        // exactly 16384 bytes pass. Each text is measured alone, never the sum.
        if (text && text->toUtf8().size() > limit)
            return HTTPResponse::error(
                u"Notes and details are capped at 16 KB. Put the long part in a file and link to it."_s, 413);
    }
    return std::nullopt;
}

const HTTPResponse& AgentAPI::noClock()
{
    // Built at the first call and shared from then on, hence the const reference.
    static const HTTPResponse reply = HTTPResponse::error(u"The clock isn't available."_s, 503);
    return reply;
}

AgentWindow* AgentAPI::chooseWindow(std::unique_ptr<AgentWindow>& lent) const
{
    if (window) {
        // `lent` owns the window, so the returned pointer holds only as long as the caller keeps
        // it. When the provider gives none the result is null; `appState` is not tried.
        lent = window();
        return lent.get();
    }
    return appState;
}

const HTTPResponse& AgentAPI::badColumn()
{
    static const HTTPResponse reply = HTTPResponse::error(u"Column must be one of todo, doing, review, done."_s, 400);
    return reply;
}

// Needs `context` set. Call it after the change is made and before anything is recorded about it.
std::expected<void, HTTPResponse> AgentAPI::saveWrite() const
{
    auto saved = saveBench(*context, now);
    if (saved)
        return {};
    // The rollback comes before the clock is refreshed, so the clock reads the restored bench. If
    // it fails, that is only logged, and the caller still gets the error of the save.
    if (auto rolledBack = context->rollback(); !rolledBack)
        qCCritical(lcStore, "Could not roll back a write the store refused: %s",
                   qPrintable(rolledBack.error().message()));
    if (clock) {
        // Its lists and its ticker follow the bench back.
        clock->save();
        clock->updateTicker();
    }
    return std::unexpected(notSaved(saved.error()));
}

// Serves two moments: pending edits that could not be saved before a route ran, and a route's own
// write after its rollback.
HTTPResponse AgentAPI::notSaved(const StoreError& error)
{
    return HTTPResponse::error(u"The change was not saved, so nothing changed. "_s + error.message(), 503);
}

std::function<HTTPResponse(const HTTPRequest&)> AgentAPI::requestHandler(AgentAPI services)
{
    // `std::function` copies what it holds, and shared pointers make all copies of the handler
    // count against the same limiter and use the same list.
    auto limiter = std::make_shared<WriteLimiter>();
    // `services.context` must be set by now, and it has to outlive the handler, which keeps using
    // it.
    auto projectList = std::make_shared<ProjectListCache>(*services.context);
    return [services = std::move(services), limiter, projectList](const HTTPRequest& request) {
        // Works on a copy, so what a request sets on its API does not reach the next one.
        AgentAPI api = services;
        api.limiter = limiter.get();
        api.projectList = projectList.get();
        // Taken once, so the limit, the save and words such as "today" agree on the moment within
        // a request.
        api.now = QDateTime::currentDateTimeUtc();
        api.calendar = Calendar::current();
        return api.handle(request);
    };
}
