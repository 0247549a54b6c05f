#pragma once

#include "platform/process_exit.h"

#include <chrono>

#include <sys/types.h>

// A started program, the leader of a process group of its own. Until it is
// reaped its zombie keeps its process id, and with it the group's id, taken,
// so signalling the group can never reach an unrelated process. Whatever path
// leaves its owner, nothing of the group stays behind running and the leader
// is reaped.
class ProcessLeader {
public:
    explicit ProcessLeader(pid_t pid) : m_pid(pid) {}
    // Ends the group outright, as `end` does, unless the leader was reaped.
    ~ProcessLeader();
    ProcessLeader(const ProcessLeader&) = delete;
    ProcessLeader& operator=(const ProcessLeader&) = delete;

    pid_t pid() const { return m_pid; }
    bool isReaped() const { return m_reaped; }

    // Whether the leader has ended, without reaping it.
    bool hasEnded() const;
    // Fails harmlessly once every member is gone.
    void signalGroup(int signal) const;
    // Waits for the leader's end and collects it.
    ProcessExit reap();
    // SIGKILL to the group until no member lives, then the leader reaped.
    ProcessExit end();
    // SIGTERM to the group, SIGKILL to what is left of it once the grace has
    // passed, then the leader reaped. Blocks for the grace at most.
    ProcessExit stop(std::chrono::milliseconds grace);

private:
    pid_t m_pid;
    bool m_reaped = false;
};
