#pragma once

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/qtconcurrenttask.h>

#include <memory>
#include <type_traits>
#include <utility>

// Which pool work goes first when the pool is busy: what the user waits for
// before reads that only keep a view current.
enum class PoolPriority { utility, userInitiated };

// Starts `work` on the thread pool at `priority` and gives its future, for a
// starter that gathers the values itself.
template <typename Work>
QFuture<std::invoke_result_t<Work>> spawnInBackground(Work work, PoolPriority priority = PoolPriority::utility)
{
    return QtConcurrent::task(std::move(work)).withPriority(int(priority)).spawn();
}

// Runs `work` on the thread pool and hands its value to `apply` on `owner`'s
// thread. The watcher that brings the value back belongs to `owner`, so an
// owner that goes away first drops the value unseen and `apply` never runs.
// `work` must touch nothing of the owner; call this on the owner's thread.
// The future lets an owner that cannot do without the value wait for it and
// read it, and still hears the value in `apply` unless it goes first.
template <typename Work, typename Apply>
QFuture<std::invoke_result_t<Work>> runInBackground(QObject* owner, Work work, Apply apply,
                                                    PoolPriority priority = PoolPriority::utility)
{
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, apply = std::move(apply)]() mutable {
        watcher->deleteLater();
        if constexpr (std::is_void_v<Result>)
            apply();
        else
            // Moved out, so the value is not shared with the future's copy.
            apply(watcher->future().takeResult());
    });
    QFuture<Result> future = spawnInBackground(std::move(work), priority);
    watcher->setFuture(future);
    return future;
}

// Starts `work` on the pool and leaves it there: for work whose news, if
// any, goes back through `reportToOwner`, or that minds state of its own.
template <typename Work> void startInBackground(Work work)
{
    QThreadPool::globalInstance()->start(std::move(work));
}

// Runs `work` on the pool once `before` has ended, so that
// work handed over one after another runs one after another.
template <typename Work> QFuture<void> afterInBackground(QFuture<void> before, Work work)
{
    return before.then(QThreadPool::globalInstance(), std::move(work));
}

// Hands `value` to the pool to be destroyed there: a large value (a scan of
// a big checkout, its caches) freed on the interface thread holds it for as
// long as the freeing takes. Its last owner must be `value`, or the freeing
// happens wherever that owner lets go.
template <typename Value> void dropInBackground(Value value)
{
    startInBackground([gone = std::make_shared<Value>(std::move(value))]() mutable { gone.reset(); });
}

// For pool work that has news before its value: called on the pool, runs
// `job` on the interface thread while `owner`, which lives there, still does.
// The owner is looked at only there; the application carries the job, as it
// outlives every owner.
template <typename Owner, typename Job> void reportToOwner(const QPointer<Owner>& owner, Job job)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [owner, job = std::move(job)]() mutable {
            if (owner)
                job();
        },
        Qt::QueuedConnection);
}
