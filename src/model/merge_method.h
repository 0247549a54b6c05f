#pragma once

#include "model/raw_text_enum.h"

#include <array>

// How the bench merges a pull or merge request.
enum class MergeMethod { squash, merge, rebase };

template <> struct RawTexts<MergeMethod> {
    static constexpr auto cases = std::to_array<RawTextCase<MergeMethod>>({
        {MergeMethod::squash, "squash"},
        {MergeMethod::merge, "merge"},
        {MergeMethod::rebase, "rebase"},
    });
};
