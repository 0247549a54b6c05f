#include "platform/process_ending.h"

#include "platform/process_groups.h"

#include <QCoreApplication>

#include <algorithm>

#include <signal.h>
#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

// How often an ending looks whether the groups are gone.
constexpr std::chrono::milliseconds endingCheck = 100ms;
// After SIGKILL: a process that still has not gone by then (stuck in the
// kernel) is left to go when it can, and collected by the one adopting it.
constexpr std::chrono::milliseconds endingKilledLimit = 5s;

// Collected already by another watch on it, the child is no longer ours.
void endingCollect(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, WNOHANG);
}

} // namespace

void ProcessEnding::begin(pid_t child, std::vector<pid_t> groups, std::chrono::milliseconds grace)
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        ProcessGroups::stop(groups, grace);
        return;
    }
    auto* ending = new ProcessEnding(std::move(groups), grace, {}, QCoreApplication::instance());
    ending->m_child = child;
    ending->m_gone = [ending, child] {
        endingCollect(child);
        ending->deleteLater();
    };
}

ProcessEnding::ProcessEnding(std::vector<pid_t> groups, std::chrono::milliseconds grace, Gone gone, QObject* parent)
    : QObject(parent), m_groups(std::move(groups)), m_killAt(std::chrono::steady_clock::now() + grace),
      m_gone(std::move(gone))
{
    ProcessGroups::signal(m_groups, SIGTERM);
    m_check.setInterval(endingCheck);
    connect(&m_check, &QTimer::timeout, this, &ProcessEnding::check);
    m_check.start();
}

ProcessEnding::~ProcessEnding()
{
    if (!m_check.isActive())
        return;
    if (std::ranges::any_of(m_groups, &ProcessGroups::alive))
        ProcessGroups::kill(m_groups);
    if (m_child != 0)
        endingCollect(m_child);
}

void ProcessEnding::check()
{
    const auto now = std::chrono::steady_clock::now();
    if (std::ranges::any_of(m_groups, &ProcessGroups::alive)) {
        if (now < m_killAt)
            return;
        if (!m_killed) {
            ProcessGroups::signal(m_groups, SIGKILL);
            m_killed = true;
            m_killAt = now + endingKilledLimit;
            return;
        }
    }
    m_check.stop();
    // Last: the owner may let this ending go in it.
    m_gone();
}

#include "moc_process_ending.cpp"
