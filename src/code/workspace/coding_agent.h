#pragma once

// The coding agent used in a checkout; stored as "claude" or "codex".
enum class CodingAgent { claude, codex };
