#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The verdict of an upgrade analysis: whether a package can move to its target
// version, and whether a way around what blocks it is known.
enum class UpgradeState { clear, blockedWithPath, blockedNoPath, unknown };

template <> struct RawTexts<UpgradeState> {
    static constexpr auto cases = std::to_array<RawTextCase<UpgradeState>>({
        {UpgradeState::clear, "clear"},
        {UpgradeState::blockedWithPath, "blocked_with_path"},
        {UpgradeState::blockedNoPath, "blocked_no_path"},
        {UpgradeState::unknown, "unknown"},
    });
};
