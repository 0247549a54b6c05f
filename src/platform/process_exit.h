#pragma once

#include <optional>

// How a program ended.
struct ProcessExit {
    // The exit status; -1 when a signal ended the program or its end is unknown.
    int status = 0;
    // The number of the signal that ended the program; 0 when it exited.
    int signal = 0;

    // From the status `waitpid` gave; none when the program could not be
    // collected.
    static ProcessExit fromWaitStatus(std::optional<int> waitStatus);

    // The exit status, or the number of the signal that ended the program.
    int code() const { return signal != 0 ? signal : status; }

    friend bool operator==(const ProcessExit&, const ProcessExit&) = default;
};
