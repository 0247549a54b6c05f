#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The sort key of the project list.
enum class ProjectSort { stage, name, category, touched };

template <> struct RawTexts<ProjectSort> {
    static constexpr auto cases = std::to_array<RawTextCase<ProjectSort>>({
        {ProjectSort::stage, "stage"},
        {ProjectSort::name, "name"},
        {ProjectSort::category, "category"},
        {ProjectSort::touched, "touched"},
    });
};
