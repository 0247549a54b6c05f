#pragma once

// Whether a deletion goes ahead where git would refuse it: a branch that is
// not fully merged, a worktree that holds changes.
enum class Force { no, yes };
