#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The prefix of the branch names the bench proposes for tasks.
enum class BranchPrefix { none, feature, fix, hotfix, chore };

template <> struct RawTexts<BranchPrefix> {
    static constexpr auto cases = std::to_array<RawTextCase<BranchPrefix>>({
        {BranchPrefix::none, "none"},
        {BranchPrefix::feature, "feature"},
        {BranchPrefix::fix, "fix"},
        {BranchPrefix::hotfix, "hotfix"},
        {BranchPrefix::chore, "chore"},
    });
};

// "feature/" and the like; empty for `none`.
QString prefix(BranchPrefix branchPrefix);
// "FEATURE/" and the like; "NONE" for `none`.
QString label(BranchPrefix branchPrefix);
// The branch name proposed for a task: the prefix and a slug of the issue
// reference (without its outer "#" and "!") and the title. Empty when nothing of
// them survives the slug, whatever the prefix.
QString branchName(BranchPrefix branchPrefix, const std::optional<QString>& issueRef, const QString& title);
