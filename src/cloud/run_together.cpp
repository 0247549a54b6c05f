#include "cloud/run_together.h"

#include <QPointer>

#include <memory>

namespace CloudStore {

void runTogether(QList<Step> steps, const QObject* context, StepEnd done)
{
    struct Run {
        qsizetype left;
        QPointer<const QObject> context;
        StepEnd done;
        bool ended = false;
    };
    const auto run = std::make_shared<Run>(Run{steps.size(), context, std::move(done)});
    if (steps.isEmpty())
        return run->done(std::nullopt);
    for (const Step& step : steps) {
        if (run->ended || !run->context)
            return;
        step([run](std::optional<SyncError> failure) {
            if (run->ended || (!failure && --run->left > 0))
                return;
            run->ended = true;
            if (run->context)
                run->done(std::move(failure));
        });
    }
}

} // namespace CloudStore
