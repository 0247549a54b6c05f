#pragma once

#include "platform/file_descriptor.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// Hands an address to the desktop's opener, xdg-open, and hears whether a
// program took it. Qt's own opener says yes as soon as xdg-open has started,
// even when xdg-open then finds no browser and ends in failure; here the
// answer is xdg-open's exit status. An opener that finds nothing better runs
// the browser in front of itself, so one still running after `patience` has
// handed the address on, and is left to run.
class DesktopOpening : public QObject {
    Q_OBJECT

public:
    enum class Answer { opened, nobody };
    using Answered = std::function<void(Answer)>;

    static constexpr std::chrono::milliseconds patience{3000};

    // Starts xdg-open, as the search path finds it, on the address; `answered`
    // runs once, on this thread, unless `owner` goes first.
    static void open(const QUrl& url, QObject* owner, Answered answered,
                     std::chrono::milliseconds patience = DesktopOpening::patience);

    // An opener still running is left to run and collected when it ends.
    ~DesktopOpening() override;

private:
    DesktopOpening(pid_t pid, FileDescriptor exit, QObject* owner, Answered answered,
                   std::chrono::milliseconds patience);
    void ended();
    void answer(Answer answer);

    pid_t m_pid;
    bool m_reaped = false;
    Answered m_answered;
    FileDescriptor m_exitDescriptor;
    // After the descriptor, so it goes first.
    std::unique_ptr<QSocketNotifier> m_exit;
    QTimer* m_patience;
};
