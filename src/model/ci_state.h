#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The combined state of a commit's checks.
enum class CIState { waiting, running, passed, failed, skipped };

template <> struct RawTexts<CIState> {
    static constexpr auto cases = std::to_array<RawTextCase<CIState>>({
        {CIState::waiting, "waiting"},
        {CIState::running, "running"},
        {CIState::passed, "passed"},
        {CIState::failed, "failed"},
        {CIState::skipped, "skipped"},
    });
};
