#pragma once

#include "cloud/object_slices.h"
#include "platform/background_work.h"
#include "platform/store/model_context.h"

#include <QPointer>

#include <expected>
#include <functional>

namespace CloudStore {

// Walks every stored object of `Model` on the pool, through a context of the
// job's own over the same files (`ModelContext::openReader`): a large table's
// objects made on the interface thread hold it for hundreds of milliseconds.
// The reader sees what is saved; `take` gathers what the caller needs of each
// slice of its objects into one value there, and `done` hears it on the
// interface thread while `guard` lives, in one piece: handed over slice by
// slice, the pieces would queue up faster than the thread takes them and hold
// it as long. What the user changes meanwhile is the caller's to account for.
template <class Model, class Gathered>
void objectsOnPool(const QList<StoreConfiguration>& files, std::function<void(Gathered&, const QList<Model*>&)> take,
                   const QPointer<const QObject>& guard, std::function<void(std::expected<Gathered, StoreError>)> done)
{
    startInBackground([=] {
        const auto read = [&]() -> std::expected<Gathered, StoreError> {
            auto reader = ModelContext::openReader(files);
            if (!reader)
                return std::unexpected(reader.error());
            ObjectSlices<Model> slices(**reader);
            Gathered gathered;
            for (;;) {
                const auto objects = slices.next();
                if (!objects)
                    return std::unexpected(objects.error());
                if (!*objects)
                    return gathered;
                take(gathered, **objects);
            }
        };
        reportToOwner(guard, [done, gathered = read()]() mutable { done(std::move(gathered)); });
    });
}

} // namespace CloudStore
