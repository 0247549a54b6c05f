#pragma once

#include <QString>

// The branch guard: a POSIX shell script that the agent's hooks run before
// each shell command the agent wants to run, with the planned tool call as
// JSON on standard input. On the repository's default branch it refuses
// commits, pushes, history rewrites and branch moves (status 2 and a message
// on standard error, which the agent reads) and lets reading, planning and a
// fast-forward to what origin has through (status 0, nothing printed).
//
// It lets a command through when it can tell that the checkout is not guarded
// (not a repository, not on the default branch, no default branch). When it
// cannot tell what the command does on a guarded checkout (git or awk missing,
// input that is not the JSON it expects) it refuses: a guard that cannot run
// fails closed.
namespace AgentHandoff {

// The script's text.
QString branchGuardScript();

// Writes the script as "tavrin-branch-guard.sh" into the agent files' folder,
// mode 0700, and returns its path; a failure is ignored.
QString writeBranchGuard();

} // namespace AgentHandoff
