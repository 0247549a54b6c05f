#include "platform/process_group.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How often a group that was signalled is looked at again.
constexpr auto lookAgain = 2ms;

bool anyAlive(const QList<qint32>& groups)
{
    for (const qint32 group : groups)
        if (ProcessGroup::alive(group))
            return true;
    return false;
}

} // namespace

void ProcessGroup::lead()
{
    ::setsid();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    for (int each = 1; each < NSIG; ++each)
        ::sigaction(each, &standard, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool ProcessGroup::alive(qint32 group)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp …": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A zombie has died; only its parent's reaping is left.
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toInt() == group)
            return true;
    }
    return false;
}

void ProcessGroup::signal(qint32 group, int signal)
{
    if (group > 0)
        ::kill(-group, signal);
}

void ProcessGroup::kill(qint32 group)
{
    signal(group, SIGKILL);
    QElapsedTimer waited;
    waited.start();
    while (alive(group) && waited.elapsed() < killedLimit.count()) {
        std::this_thread::sleep_for(lookAgain);
        signal(group, SIGKILL);
    }
}

void ProcessGroup::endNow(const QList<qint32>& groups, std::chrono::milliseconds grace)
{
    for (const qint32 group : groups)
        signal(group, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (anyAlive(groups) && waited.elapsed() < grace.count())
        std::this_thread::sleep_for(lookAgain);
    for (const qint32 group : groups)
        kill(group);
}
