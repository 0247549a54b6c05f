#pragma once

#include "platform/file_descriptor.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Reports the end of a child process: its exit code, or none when a signal
// ended it. It waits on a process file descriptor through the event loop, so
// it never blocks, and collects the child without waiting only when it fires.
// A watch for a process id below 1, or for a child already collected
// elsewhere, never reports; nor does one that has been destroyed.
class ProcessExitWatch : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(std::optional<int> exitCode)>;

    ProcessExitWatch(int processId, Handler handler, QObject* parent = nullptr);
    ~ProcessExitWatch() override;

private:
    void fired();

    int m_processId;
    FileDescriptor m_descriptor;
    Handler m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
