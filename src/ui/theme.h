#pragma once

#include "model/raw_text_enum.h"

#include <array>

// Whether the bench draws dark or light.
enum class Theme { dark, light };

template <> struct RawTexts<Theme> {
    static constexpr auto cases = std::to_array<RawTextCase<Theme>>({
        {Theme::dark, "dark"},
        {Theme::light, "light"},
    });
};
