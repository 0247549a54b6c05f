#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

// Runs `work` on the thread pool and hands its value to `apply` on `owner`'s
// thread. The watcher belongs to `owner`, so an owner that goes away first
// drops the value unseen. `work` must touch nothing of the owner.
template <typename Work, typename Apply> void runInBackground(QObject* owner, Work work, Apply apply)
{
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, apply = std::move(apply)]() mutable {
        watcher->deleteLater();
        apply(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}
