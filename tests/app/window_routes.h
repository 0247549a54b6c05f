#pragma once

#include "agentapi/bench_routes.h"

#include "agentapi/agent_window.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/bench_agent_window.h"

#include <memory>

// The write routes' bench with the app-wide state and one bench window's
// state behind the router, as the app lends them: the server's own window
// state, and the front window for the routes that show things or hand them
// over. Either can be taken away.
class WindowRoutes : public BenchRoutes {
protected:
    AppWide wide{defaults};
    std::unique_ptr<AppState> state = std::make_unique<AppState>(wide, std::nullopt, std::nullopt);
    BenchAgentWindow serverWindow{*state};
    bool withServerWindow = true;
    bool withFrontWindow = true;
    // How many times the router asked for the front window.
    int frontAsked = 0;

    HTTPResponse call(const QString& method, const QString& path, const QByteArray& body = {})
    {
        AgentAPI routes = api();
        routes.clock = keeper.get();
        routes.appState = withServerWindow ? &serverWindow : nullptr;
        if (withFrontWindow)
            routes.window = [this]() -> std::unique_ptr<AgentWindow> {
                ++frontAsked;
                return std::make_unique<BenchAgentWindow>(*state);
            };
        return routes.handle(
            HTTPRequest{method, path, {{QStringLiteral("x-tavrin-client"), QStringLiteral("agent")}}, body});
    }
};
