#pragma once

#include "git/git_error.h"

#include <QByteArray>
#include <QByteArrayView>

#include <expected>

// git's delta encoding: a base size, a result size and a run of copy (from the
// base) and insert (from the delta itself) instructions.
namespace GitDelta {

// The result of applying the delta to the base; every instruction is checked
// against the bounds of both inputs.
std::expected<QByteArray, GitError> apply(QByteArrayView delta, QByteArrayView base);

} // namespace GitDelta
