#pragma once

#include "cloud/sync_error.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace CloudStore {

// What a step reports when it ends: nothing, or the failure that stops the rest.
using StepEnd = std::function<void(std::optional<SyncError>)>;
using Step = std::function<void(StepEnd)>;

// Ends a step when a request has: what it answered is not wanted, only
// whether it failed.
template <typename T> Done<T> endingStep(StepEnd end)
{
    return [end = std::move(end)](std::expected<T, SyncError> result) {
        end(result ? std::nullopt : std::optional(result.error()));
    };
}

// Runs the steps one after another, each once the one before ended well; the
// first failure ends the run. `done` is called once, while `context` lives.
void runInTurn(QList<Step> steps, const QObject* context, StepEnd done);

// `runInTurn` for a caller that hears only whether the run ended well.
void runInTurn(QList<Step> steps, const QObject* context, Done<void> done);

} // namespace CloudStore
