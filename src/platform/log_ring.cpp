/*
 * Puts a handler in front of Qt's message handler that copies the app's own messages into a
 * bounded, mutex-guarded queue and then passes every message on to the handler it replaced.
 * Messages can come from any thread, so writer and reader both lock the queue.
 */
#include "platform/log_ring.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <deque>
#include <mutex>

namespace {

constexpr QLatin1StringView appPrefix("com.brindlecove.Tavrin.");

struct Ring {
    QMutex mutex;
    std::deque<LogRing::Line> lines;
};

Ring& ring()
{
    // Built on first use, which C++ makes safe even when two threads log their first message at
    // once.
    static Ring ring;
    return ring;
}

std::atomic<QtMessageHandler> previousHandler = nullptr;

LogRing::Level level(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LogRing::Level::Debug;
    case QtInfoMsg:
        return LogRing::Level::Info;
    case QtWarningMsg:
        return LogRing::Level::Notice;
    case QtCriticalMsg:
        return LogRing::Level::Error;
    case QtFatalMsg:
        return LogRing::Level::Fault;
    }
    // Reached only by a value outside the enum, which then counts as the gravest level.
    return LogRing::Level::Fault;
}

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QLatin1StringView category(context.category);
    if (category.startsWith(appPrefix)) {
        LogRing::Line line{QDateTime::currentDateTimeUtc(), level(type), QString(category.sliced(appPrefix.size())),
                           message};
        Ring& r = ring();
        // Held for this block only, so the previous handler runs without the lock.
        const QMutexLocker lock(&r.mutex);
        if (qsizetype(r.lines.size()) == LogRing::capacity)
            r.lines.pop_front();
        r.lines.push_back(std::move(line));
    }
    // Unset only in the instant between installing and storing the old handler.
    if (const QtMessageHandler previous = previousHandler.load())
        previous(type, context, message);
}

} // namespace

void LogRing::install()
{
    static std::once_flag once;
    // Installing twice would store `record` as its own previous handler, and each message would
    // then call it without end.
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(record); });
}

QList<LogRing::Line> LogRing::lines()
{
    Ring& r = ring();
    const QMutexLocker lock(&r.mutex);
    return QList<Line>(r.lines.begin(), r.lines.end());
}
