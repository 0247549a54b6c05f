#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The family of greys the palettes are drawn from: teal-tinted or neutral.
enum class Tint { tavrin, graphite };

template <> struct RawTexts<Tint> {
    static constexpr auto cases = std::to_array<RawTextCase<Tint>>({
        {Tint::tavrin, "tavrin"},
        {Tint::graphite, "graphite"},
    });
};
