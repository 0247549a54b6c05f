#include "agentapi/agent_api.h"
#include "agentapi/mcp/mcp_bridge.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/bench_agent_window.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"

#include "../stand_in_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// A small bench behind the real router, with its window state: the project
// Forge on the repository acme/forge with the task Glaze, which carries a
// branch and a file, and the stack's caches of the repository with one ready
// package. Made on the server's thread, where the router runs.
struct PeerBench {
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<AppWide> wide;
    std::unique_ptr<AppState> state;
    std::unique_ptr<BenchAgentWindow> window;
    std::function<HTTPResponse(const HTTPRequest&)> route;

    PeerBench()
    {
        context =
            std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
        Project* forge =
            context->insert(ModelObject::make<Project>(QStringLiteral("Forge"), nullptr, Stage::building, QString(),
                                                       QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        forge->setRemote(context->insert(ModelObject::make<RemoteSource>(
            QStringLiteral("acme"), QStringLiteral("forge"), QString(), Provider::github)));
        auto glaze =
            ModelObject::make<ProjectTask>(QStringLiteral("Glaze"), QString(), TaskColumn::todo, Priority::medium,
                                           NextKind::doIt, std::nullopt, QDateTime::currentDateTimeUtc(), 1);
        glaze->setProject(forge);
        glaze->setBranchName(QStringLiteral("glaze-rim"));
        TaskFile* file = context->insert(ModelObject::make<TaskFile>(glaze->id(), QStringLiteral("kiln notes.txt"), 20,
                                                                     QString(), QDateTime::currentDateTimeUtc()));
        QDir().mkpath(QFileInfo(TaskAttachments::path(*file)).path());
        QFile copy(TaskAttachments::path(*file));
        if (copy.open(QIODevice::WriteOnly))
            copy.write("Fire at 1240 degrees");

        const QString key = forge->remote()->key();
        context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), QStringLiteral("Forge"), key));
        auto react = ModelObject::make<TavrinPackage>(QUuid::createUuid(), QStringLiteral("react"));
        react->setRegistry(QStringLiteral("npm"));
        react->setInstalledVersion(QStringLiteral("17.0.2"));
        react->setLatestVersion(QStringLiteral("18.3.1"));
        react->setProjects({QStringLiteral("Forge")});
        context->insert(react);
        auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), key, QStringLiteral("react"));
        analysis->setStateRaw(QStringLiteral("clear"));
        analysis->setBatchSafe(true);
        context->insert(analysis);
        (void)context->save();

        defaults = std::make_unique<Defaults>(folder.filePath(QStringLiteral("settings.ini")));
        wide = std::make_unique<AppWide>(*defaults);
        state = std::make_unique<AppState>(*wide, std::nullopt, std::nullopt);
        window = std::make_unique<BenchAgentWindow>(*state);
        route = AgentAPI::requestHandler(AgentAPI{
            .context = context.get(), .appState = window.get(), .window = [this]() -> std::unique_ptr<AgentWindow> {
                return std::make_unique<BenchAgentWindow>(*state);
            }});
    }
};

} // namespace

// The MCP bridge on standard input and output, as "--mcp" runs it, beside the
// running app's server with the real router over a small bench, so a real MCP
// client can call the routes' tools. The data folder comes from the
// environment ($XDG_DATA_HOME), which the caller points at a temporary one.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    auto bench = std::make_shared<std::unique_ptr<PeerBench>>();
    StandInApp app([bench](const HTTPRequest& request) {
        if (!*bench)
            *bench = std::make_unique<PeerBench>();
        return (*bench)->route(request);
    });
    MCPBridge::runOnStandardStreams();
    return 0;
}
