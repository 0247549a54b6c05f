#pragma once

#include "agents/agent_event.h"

#include <optional>

struct HeadlessSession;

// What stands below a chat's transcript: the composer, or what the agent
// waits on first. When several requests wait, the oldest decides and the
// others wait their turn.
struct ChatBottom {
    enum class Kind {
        // Nothing waits: the message composer.
        composer,
        // The first waiting request puts questions to the user.
        question,
        // The first waiting request asks to use a tool.
        approval,
    };

    Kind kind = Kind::composer;
    // The request that waits, for a question or an approval.
    std::optional<AgentEvent> ask;
    // How many other requests wait behind it.
    int othersWaiting = 0;

    // For `session` (none: no session shown).
    static ChatBottom of(const HeadlessSession* session);

    friend bool operator==(const ChatBottom&, const ChatBottom&) = default;
};
