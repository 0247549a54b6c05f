#pragma once

#include <QObject>

#include <functional>

namespace CloudStore {

// What a slice of work says when it ends: whether another one is left.
enum class More { no, yes };

// Runs `slice` now and then again on later turns of the event loop, for as
// long as it says more is left and `context` lives; then `done`, once. Work
// over a whole large table done in one go would hold the interface thread
// for as long as it takes: in slices, keys, paints and replies get their
// turn between them.
void inSlices(std::function<More()> slice, const QObject* context, std::function<void()> done);

} // namespace CloudStore
