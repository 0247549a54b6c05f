#include "cloud/in_slices.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace CloudStore {
namespace {

struct Run {
    std::function<More()> slice;
    QPointer<const QObject> context;
    std::function<void()> done;
};

void advance(const std::shared_ptr<Run>& run)
{
    if (!run->context)
        return;
    if (run->slice() == More::no)
        return run->done();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [run] { advance(run); }, Qt::QueuedConnection);
}

} // namespace

void inSlices(std::function<More()> slice, const QObject* context, std::function<void()> done)
{
    advance(std::make_shared<Run>(Run{std::move(slice), context, std::move(done)}));
}

} // namespace CloudStore
