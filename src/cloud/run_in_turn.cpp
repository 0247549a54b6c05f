#include "cloud/run_in_turn.h"

#include <QPointer>

#include <memory>

namespace CloudStore {
namespace {

struct Run {
    QList<Step> steps;
    QPointer<const QObject> context;
    StepEnd done;
    qsizetype next = 0;
};

void advance(const std::shared_ptr<Run>& run)
{
    if (!run->context)
        return;
    if (run->next == run->steps.size())
        return run->done(std::nullopt);
    const Step& step = run->steps.at(run->next++);
    step([run](std::optional<SyncError> failure) {
        if (failure) {
            if (run->context)
                run->done(std::move(failure));
            return;
        }
        advance(run);
    });
}

} // namespace

void runInTurn(QList<Step> steps, const QObject* context, StepEnd done)
{
    advance(std::make_shared<Run>(Run{std::move(steps), context, std::move(done)}));
}

void runInTurn(QList<Step> steps, const QObject* context, Done<void> done)
{
    runInTurn(std::move(steps), context, StepEnd([done = std::move(done)](std::optional<SyncError> failure) {
                  if (failure)
                      return done(std::unexpected(std::move(*failure)));
                  done({});
              }));
}

} // namespace CloudStore
