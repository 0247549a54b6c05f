#pragma once

#include <functional>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// `count` connections, each made by `dial` (a descriptor, or -1), that send
// nothing and, whenever the server closes one, come straight back, for as long
// as `goOn` holds for the number the server has closed so far; then every one
// hangs up at the same instant.
inline void reconnectingIdlers(int count, const std::function<int()>& dial, const std::function<bool(int closed)>& goOn)
{
    std::vector<pollfd> idlers;
    for (int i = 0; i < count; ++i)
        idlers.push_back({.fd = dial(), .events = POLLIN, .revents = 0});
    int closed = 0;
    while (goOn(closed)) {
        ::poll(idlers.data(), idlers.size(), 20);
        for (pollfd& idler : idlers) {
            if (idler.fd < 0)
                idler.fd = dial();
            if (idler.revents == 0)
                continue;
            char byte;
            if (::recv(idler.fd, &byte, 1, MSG_DONTWAIT) > 0)
                continue;
            ::close(idler.fd);
            idler.fd = dial();
            ++closed;
        }
    }
    for (const pollfd& idler : idlers)
        ::close(idler.fd);
}
