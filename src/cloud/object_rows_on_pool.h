#pragma once

#include "cloud/object_slices.h"
#include "platform/background_work.h"
#include "platform/store/model_context.h"

#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace CloudStore {

// Makes rows of every stored object of `Model` on the pool, through a context
// of the job's own over the same files (`ModelContext::openReader`): a large
// table's objects made on the interface thread hold it for hundreds of
// milliseconds. The reader sees what is saved, a slice at a time; `make` turns
// each slice of its objects into rows there, and `slice` hears them on the
// interface thread, in order, while `guard` lives; then `end` hears how the
// read ended. What the user changes meanwhile is the caller's to account for.
template <class Model, class Row>
void objectRowsOnPool(const QList<StoreConfiguration>& files,
                      std::function<void(QList<Row>&, const QList<Model*>&)> make, const QPointer<const QObject>& guard,
                      std::function<void(QList<Row>)> slice, std::function<void(std::optional<StoreError>)> end)
{
    QThreadPool::globalInstance()->start([=] {
        const auto ended = [&](std::optional<StoreError> failure) {
            reportToOwner(guard, [end, failure] { end(failure); });
        };
        auto reader = ModelContext::openReader(files);
        if (!reader)
            return ended(reader.error());
        ObjectSlices<Model> slices(**reader);
        for (;;) {
            const auto objects = slices.next();
            if (!objects)
                return ended(objects.error());
            if (!*objects)
                return ended(std::nullopt);
            QList<Row> rows;
            make(rows, **objects);
            reportToOwner(guard, [slice, rows = std::move(rows)]() mutable { slice(std::move(rows)); });
        }
    });
}

} // namespace CloudStore
