#pragma once

#include "code/workspace/coding_agent.h"

#include <QString>

#include <optional>

// What the code section knows of the coding agent in a checkout, whichever
// way it runs: in a terminal, behind the chat view or for the phone.
struct AgentAtWork {
    // A turn the user has not looked at yet.
    enum class Mark { finished, asking };

    // The agent of the checkout's terminal session; none when the checkout
    // has no terminal session (an agent behind the chat or the phone).
    std::optional<CodingAgent> terminal;
    // The agent is at work: its terminal program runs, or a chat or phone
    // agent of the checkout is in a turn.
    bool working = false;
    std::optional<Mark> needsYou;

    // The terminal agent's name, else `otherwise` (each place has its own
    // word for an agent with no terminal).
    QString name(const QString& otherwise) const { return terminal ? codingAgentName(*terminal) : otherwise; }

    friend bool operator==(const AgentAtWork&, const AgentAtWork&) = default;
};
