#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The three sections of a bench window. The raw texts are also what a window's
// seed stores; the stack section keeps its older raw text "dashboard".
enum class BenchSection { planning, code, dashboard };

template <> struct RawTexts<BenchSection> {
    static constexpr auto cases = std::to_array<RawTextCase<BenchSection>>({
        {BenchSection::planning, "planning"},
        {BenchSection::code, "code"},
        {BenchSection::dashboard, "dashboard"},
    });
};

// What the section tabs show: "PLANNING", "CODE", "STACK".
QString label(BenchSection section);
