#pragma once

#include "agentapi/agent_window.h"

class AppState;

// A bench window's state as the agent API acts on it.
class BenchAgentWindow : public AgentWindow {
public:
    explicit BenchAgentWindow(AppState& state) : m_state(state) {}

    const ServiceWatch& serviceWatch() const override;
    void handOver(Project& project, ProjectTask& task) override;
    void showTask(const ProjectTask& task) override;
    void showChange(const Project& project, const PullRequestCache& change) override;
    void showProject(const Project& project) override;
    void showView(View view) override;

private:
    AppState& m_state;
};
