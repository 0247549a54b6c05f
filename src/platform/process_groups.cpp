#include "platform/process_groups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

using namespace std::chrono_literals;

// How long a group killed outright may take to leave the process table.
constexpr std::chrono::milliseconds groupsKilledLimit = 5s;
constexpr std::chrono::milliseconds groupsPollStep = 2ms;

// Whether `id` is a real group's, and one of `groups`.
bool groupsHas(std::span<const pid_t> groups, pid_t id)
{
    return id > 0 && std::ranges::find(groups, id) != groups.end();
}

struct GroupsMember {
    pid_t pid;
    pid_t group;
};

// The processes alive, zombies aside, whose group or session is one of
// `groups`.
std::vector<GroupsMember> groupsMembers(std::span<const pid_t> groups)
{
    std::vector<GroupsMember> members;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp session …": the name may hold spaces
        // and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A zombie has died; only its parent's reaping is left.
        if (fields.size() < 4 || fields[0] == "Z")
            continue;
        const pid_t group = fields[2].toInt();
        const pid_t session = fields[3].toInt();
        if (groupsHas(groups, group) || groupsHas(groups, session))
            members.push_back({pid.toInt(), group});
    }
    return members;
}

bool groupsAnyAlive(std::span<const pid_t> groups)
{
    return !groupsMembers(groups).empty();
}

// Waits while any group has a member alive, up to `limit`, signalling them
// again each round when `again` is a signal.
bool groupsWait(std::span<const pid_t> groups, std::chrono::milliseconds limit, int again)
{
    QElapsedTimer waited;
    waited.start();
    while (groupsAnyAlive(groups)) {
        if (waited.elapsed() >= limit.count())
            return false;
        if (again != 0)
            ProcessGroups::signal(groups, again);
        std::this_thread::sleep_for(groupsPollStep);
    }
    return true;
}

} // namespace

namespace ProcessGroups {

bool alive(pid_t group)
{
    return groupsAnyAlive({&group, 1});
}

void signal(std::span<const pid_t> groups, int signal)
{
    for (const pid_t group : groups)
        if (group > 0)
            ::kill(-group, signal);
    // Those that left the group for one of their own, one by one.
    for (const GroupsMember& member : groupsMembers(groups))
        if (!groupsHas(groups, member.group))
            ::kill(member.pid, signal);
}

void kill(std::span<const pid_t> groups)
{
    signal(groups, SIGKILL);
    groupsWait(groups, groupsKilledLimit, SIGKILL);
}

void stop(std::span<const pid_t> groups, std::chrono::milliseconds grace)
{
    signal(groups, SIGTERM);
    if (!groupsWait(groups, grace, 0))
        kill(groups);
}

} // namespace ProcessGroups
