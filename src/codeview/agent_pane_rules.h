#pragma once

#include "code/workspace/coding_agent.h"

#include <QString>

#include <optional>

// What the agent pane shows for its checkout, decided from plain values so
// it can be told without a window: which agent is the checkout's, whether
// Claude Code shows as a chat, whether the checkout is for chatting only
// (the default branch) and whether Codex waits for a task to be handed over
// instead of starting there.
struct AgentPaneRules {
    struct Inputs {
        // The agent of the session registered for the checkout, if any.
        std::optional<CodingAgent> sessionAgent;
        // The agent chosen for the checkout.
        CodingAgent storedAgent = CodingAgent::claude;
        bool prefersChat = false;
        bool onDefaultBranch = false;
        // Nothing when it cannot be told.
        std::optional<QString> defaultBranch;
        // The checkout's terminal agent runs.
        bool running = false;
    };
    enum class Main { handOffChooser, chat, terminal };

    // A running session's agent wins over the stored choice.
    CodingAgent currentAgent = CodingAgent::claude;
    bool showsChat = false;
    // Claude Code on the default branch: the strip that offers a hand-over.
    std::optional<QString> handOffBranch;
    bool showsCodexHandOff = false;
    Main main = Main::terminal;
    // The branch the chooser keeps agents off.
    QString chooserBranch;

    static AgentPaneRules of(const Inputs& inputs);
};
