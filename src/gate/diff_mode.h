#pragma once

#include "model/raw_text_enum.h"

#include <array>

// How the gate lays out a file's diff: one column, or old and new side by side.
enum class DiffMode { unified, split };

template <> struct RawTexts<DiffMode> {
    static constexpr auto cases = std::to_array<RawTextCase<DiffMode>>({
        {DiffMode::unified, "unified"},
        {DiffMode::split, "split"},
    });
};
