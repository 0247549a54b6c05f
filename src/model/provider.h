#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The forge that hosts a repository.
enum class Provider { github, gitlab };

template <> struct RawTexts<Provider> {
    static constexpr auto cases = std::to_array<RawTextCase<Provider>>({
        {Provider::github, "github"},
        {Provider::gitlab, "gitlab"},
    });
};

// How the forge refers to a pull or merge request: "#42" on GitHub, "!42" on GitLab.
QString changeNumberText(Provider provider, qint64 number);
