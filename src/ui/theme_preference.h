#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The user's choice of theme; auto follows the desktop's colour scheme.
enum class ThemePreference { dark, light, automatic };

template <> struct RawTexts<ThemePreference> {
    static constexpr auto cases = std::to_array<RawTextCase<ThemePreference>>({
        {ThemePreference::dark, "dark"},
        {ThemePreference::light, "light"},
        {ThemePreference::automatic, "auto"},
    });
};
