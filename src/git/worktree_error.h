#pragma once

#include <QString>

// Why a worktree could not be made: one sentence for the user.
struct WorktreeError {
    QString message;

    friend bool operator==(const WorktreeError&, const WorktreeError&) = default;
};
