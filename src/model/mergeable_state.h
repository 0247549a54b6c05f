#pragma once

#include "model/raw_text_enum.h"

#include <array>

// Whether the forge can merge a pull or merge request.
enum class MergeableState { mergeable, conflicting, unknown };

template <> struct RawTexts<MergeableState> {
    static constexpr auto cases = std::to_array<RawTextCase<MergeableState>>({
        {MergeableState::mergeable, "MERGEABLE"},
        {MergeableState::conflicting, "CONFLICTING"},
        {MergeableState::unknown, "UNKNOWN"},
    });
};
