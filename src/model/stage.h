#pragma once

#include "model/raw_text_enum.h"

#include <array>

// Where a project stands on the project board.
enum class Stage { idea, planning, building, ongoing, done };

template <> struct RawTexts<Stage> {
    static constexpr auto cases = std::to_array<RawTextCase<Stage>>({
        {Stage::idea, "idea"},
        {Stage::planning, "planning"},
        {Stage::building, "building"},
        {Stage::ongoing, "ongoing"},
        {Stage::done, "done"},
    });
};
