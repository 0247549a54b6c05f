#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The tabs of the stack section.
enum class TavrinTab { projects, packages, services };

template <> struct RawTexts<TavrinTab> {
    static constexpr auto cases = std::to_array<RawTextCase<TavrinTab>>({
        {TavrinTab::projects, "projects"},
        {TavrinTab::packages, "packages"},
        {TavrinTab::services, "services"},
    });
};
