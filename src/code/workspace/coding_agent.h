#pragma once

#include <QString>

// The coding agent used in a checkout; stored as "claude" or "codex".
enum class CodingAgent { claude, codex };

// The name the user knows the agent by: "Claude Code" or "Codex".
inline QString codingAgentName(CodingAgent agent)
{
    return agent == CodingAgent::codex ? QStringLiteral("Codex") : QStringLiteral("Claude Code");
}
