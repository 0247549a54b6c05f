#pragma once

#include "agentapi/agent_endpoint.h"
#include "web/web_engine.h"

#include <functional>
#include <optional>

class AppWide;
class ModelContext;
namespace MacLink {
class RelayDevices;
}

// What the settings pages work on: the app-wide settings and services (the
// forges' and the hosted account's sign-ins among them), the bench's store,
// where the local agent API listens (none while it does not), the devices
// the phone link admits, and whether the app's browser may start.
struct SettingsEnvironment {
    AppWide& wide;
    ModelContext& context;
    std::function<std::optional<AgentEndpoint>()> agentEndpoint;
    MacLink::RelayDevices& devices;
    WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot;
};
