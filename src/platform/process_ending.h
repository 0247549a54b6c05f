#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

#include <sys/types.h>

// Ends process groups without holding up the thread it lives on: the groups
// get SIGTERM at once, SIGKILL once the grace has passed with a member left,
// and the ending is done when none of their members lives. Until then the
// child, a group's leader, stays uncollected, so that the group's id is not
// handed to another process meanwhile. One destroyed while under way kills
// what is left there and then, so nothing outlives it.
class ProcessEnding : public QObject {
    Q_OBJECT

public:
    // Called once no member of the groups lives.
    using Gone = std::function<void()>;

    // An ending that belongs to the application and collects `child` when it
    // is done, for a program nobody waits for any more; one still under way
    // when the app goes ends there and then, and an app already closing down
    // ends the groups before this returns.
    static void begin(pid_t child, std::vector<pid_t> groups, std::chrono::milliseconds grace);

    // An ending its owner waits for: `gone` follows once the groups are gone,
    // and collecting their leader is the owner's.
    ProcessEnding(std::vector<pid_t> groups, std::chrono::milliseconds grace, Gone gone, QObject* parent = nullptr);
    ~ProcessEnding() override;

private:
    void check();

    // The child this ending collects; 0 when its owner does.
    pid_t m_child = 0;
    std::vector<pid_t> m_groups;
    std::chrono::steady_clock::time_point m_killAt;
    bool m_killed = false;
    Gone m_gone;
    QTimer m_check;
};
