#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <vector>

#include <sys/types.h>

// Ends what ran on a terminal that was closed, without holding up the
// interface thread: the groups get SIGTERM at once, SIGKILL once the grace
// has passed with a member left, and the child is collected when they are
// gone. Until then the child, a group's leader, stays uncollected, so that
// the group's id is not handed to another process meanwhile. An ending
// belongs to the application: one still under way when the app goes kills
// what is left there and then, so nothing outlives it; an app already
// closing down ends the groups before `begin` returns.
class ProcessEnding : public QObject {
    Q_OBJECT

public:
    static void begin(pid_t child, std::vector<pid_t> groups, std::chrono::milliseconds grace);
    ~ProcessEnding() override;

private:
    ProcessEnding(pid_t child, std::vector<pid_t> groups, std::chrono::milliseconds grace, QObject* parent);
    void check();
    void collect();

    pid_t m_child;
    std::vector<pid_t> m_groups;
    std::chrono::steady_clock::time_point m_killAt;
    bool m_killed = false;
    QTimer m_check;
};
