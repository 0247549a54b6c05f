#include "platform/process_groups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <thread>
#include <unordered_map>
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
    // When it started, in clock ticks after boot: with the pid, it tells the
    // process from a later one that took its pid.
    quint64 started;
    friend bool operator==(const GroupsMember&, const GroupsMember&) = default;
};

struct GroupsProcess {
    GroupsMember member;
    pid_t parent;
    pid_t session;
};

// Every process alive, zombies aside.
std::vector<GroupsProcess> groupsProcesses()
{
    std::vector<GroupsProcess> processes;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp session … starttime …": the name may
        // hold spaces and parentheses; the start time is the 22nd field.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A zombie has died; only its parent's reaping is left.
        if (fields.size() < 20 || fields[0] == "Z")
            continue;
        processes.push_back({.member = {.pid = pid.toInt(), .group = fields[2].toInt(), .started = fields[19].toULongLong()},
                             .parent = fields[1].toInt(),
                             .session = fields[3].toInt()});
    }
    return processes;
}

// The processes a group's program started that left its group and session
// (setsid), seen while they were still children of one of its members. Once
// their parent has gone they are some other process's children, and only
// this record still ties them to the program. Never destroyed: an ending may
// still run while the process exits.
struct GroupsEscaped {
    QMutex lock;
    std::unordered_map<pid_t, std::vector<GroupsMember>> byGroup;
};

GroupsEscaped& groupsEscaped()
{
    static GroupsEscaped* const escaped = new GroupsEscaped;
    return *escaped;
}

// The processes alive whose group or session is one of `groups`, with every
// descendant of theirs however it left them, and recorded as the groups'.
std::vector<GroupsMember> groupsMembers(std::span<const pid_t> groups)
{
    const std::vector<GroupsProcess> processes = groupsProcesses();
    std::unordered_multimap<pid_t, const GroupsProcess*> children;
    for (const GroupsProcess& process : processes)
        children.emplace(process.parent, &process);
    GroupsEscaped& escaped = groupsEscaped();
    const QMutexLocker locked(&escaped.lock);
    std::vector<GroupsMember> members;
    for (const pid_t group : groups) {
        if (group <= 0)
            continue;
        std::vector<const GroupsProcess*> found;
        const std::vector<GroupsMember> recorded = escaped.byGroup[group];
        for (const GroupsProcess& process : processes) {
            if (process.member.group == group || process.session == group ||
                std::ranges::find(recorded, process.member) != recorded.end())
                found.push_back(&process);
        }
        for (std::size_t next = 0; next < found.size(); ++next) {
            const auto [first, last] = children.equal_range(found[next]->member.pid);
            for (auto child = first; child != last; ++child) {
                if (std::ranges::find(found, child->second) == found.end())
                    found.push_back(child->second);
            }
        }
        std::vector<GroupsMember>& away = escaped.byGroup[group];
        away.clear();
        for (const GroupsProcess* process : found) {
            members.push_back(process->member);
            if (process->member.group != group && process->session != group)
                away.push_back(process->member);
        }
        if (away.empty())
            escaped.byGroup.erase(group);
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
    // Found before the groups hear it: a parent that ends at the signal
    // leaves its children to another parent at once.
    const std::vector<GroupsMember> members = groupsMembers(groups);
    for (const pid_t group : groups)
        if (group > 0)
            ::kill(-group, signal);
    // Those that left the group for one of their own or a session of their
    // own, one by one.
    for (const GroupsMember& member : members)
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
