#pragma once

#include <chrono>
#include <span>

#include <sys/types.h>

// Ends process groups, so that what a program started goes with it: the
// group gets SIGTERM, and SIGKILL once the grace has passed with any member
// left. The programs are started as the leaders of sessions of their own, so
// a group's id is its session's too: a descendant that moved into a group of
// its own (setpgid) is still in the session and is ended with the group. One
// that left the session too (setsid) is found by its parent, a member, and
// recorded as the group's, so that it is still ended once that parent has
// gone and it is another's child. A group's id stays its own while a member
// lives, zombies included, so the caller keeps a leader it started unreaped
// until the groups are ended.
namespace ProcessGroups {

// Whether any process of the group, of the session it leads or descended from
// either is alive, zombies aside.
bool alive(pid_t group);
// The signal to every group and to every other process of the sessions they
// lead, at once; a group whose members are all gone is skipped harmlessly.
void signal(std::span<const pid_t> groups, int signal);
// SIGKILL to every group until none of their members is alive, for five
// seconds at most.
void kill(std::span<const pid_t> groups);
// SIGTERM to every group, then waits until none has a member alive or the
// grace has passed, and kills what is left. Returns once the groups are gone.
void stop(std::span<const pid_t> groups, std::chrono::milliseconds grace);

} // namespace ProcessGroups
