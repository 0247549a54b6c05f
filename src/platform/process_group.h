#pragma once

#include <QList>

#include <chrono>

// A program started as the leader of a process group of its own, so that
// ending it reaches everything it started: the shell it runs behind, the tools
// it runs, their watchers. A group's id names no other process while any of
// its members lives, so signalling a group checked alive cannot reach a
// stranger.
namespace ProcessGroup {

// How long a group killed outright may take to leave the process table.
inline constexpr std::chrono::milliseconds killedLimit = std::chrono::seconds(5);

// For the child between fork and exec: leader of a new session and group,
// with every signal at its default action and none blocked (a child inherits
// ignored signals and the mask). Only async-signal-safe calls.
void lead();

// Whether any process of the group is alive, zombies aside.
bool alive(qint32 group);
// Sends `signal` to every member; harmless once none is left.
void signal(qint32 group, int signal);
// SIGKILL to the group until no member lives, for `killedLimit` at most.
void kill(qint32 group);

// Asks the groups to end (SIGTERM), gives them `grace` together, kills what
// is left and returns once they are gone. Blocks: for ends that cannot wait,
// such as quitting.
void endNow(const QList<qint32>& groups, std::chrono::milliseconds grace);

} // namespace ProcessGroup
