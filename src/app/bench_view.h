#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The three views of the planning section.
enum class BenchView { board, list, week };

template <> struct RawTexts<BenchView> {
    static constexpr auto cases = std::to_array<RawTextCase<BenchView>>({
        {BenchView::board, "board"},
        {BenchView::list, "list"},
        {BenchView::week, "week"},
    });
};
