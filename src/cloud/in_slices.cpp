#include "cloud/in_slices.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace CloudStore {
namespace {

struct SliceRun {
    std::function<More()> slice;
    QPointer<const QObject> context;
    std::function<void()> done;
};

void nextSlice(const std::shared_ptr<SliceRun>& run)
{
    if (!run->context)
        return;
    if (run->slice() == More::no)
        return run->done();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [run] { nextSlice(run); }, Qt::QueuedConnection);
}

} // namespace

void inSlices(std::function<More()> slice, const QObject* context, std::function<void()> done)
{
    nextSlice(std::make_shared<SliceRun>(SliceRun{std::move(slice), context, std::move(done)}));
}

} // namespace CloudStore
