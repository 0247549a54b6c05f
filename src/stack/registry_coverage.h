#pragma once

#include "model/raw_text_enum.h"

#include <array>

// How far the hosted account analyses the upgrades of a registry's packages.
enum class RegistryCoverage { analyzed, unbuilt, unanalyzable };

template <> struct RawTexts<RegistryCoverage> {
    static constexpr auto cases = std::to_array<RawTextCase<RegistryCoverage>>({
        {RegistryCoverage::analyzed, "analyzed"},
        {RegistryCoverage::unbuilt, "unbuilt"},
        {RegistryCoverage::unanalyzable, "unanalyzable"},
    });
};
