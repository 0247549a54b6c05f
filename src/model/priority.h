#pragma once

#include "model/raw_text_enum.h"

#include <array>

// A task's priority.
enum class Priority { high, medium, low };

template <> struct RawTexts<Priority> {
    static constexpr auto cases = std::to_array<RawTextCase<Priority>>({
        {Priority::high, "high"},
        {Priority::medium, "medium"},
        {Priority::low, "low"},
    });
};
