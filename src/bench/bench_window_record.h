#pragma once

#include "app/bench_window.h"
#include "bench/bench_error.h"

#include <QJsonObject>

#include <expected>

// The stored form of a window value, as the window group keeps it between
// runs: "id", and "seed" only when there is one, with "section" and, when set,
// "project" and "codeRemotePath". Other keys are ignored when reading.
namespace BenchWindowRecord {

QJsonObject encode(const BenchWindow& window);

// Fails when "id" is missing or no id, or a seed is present with a missing or
// unknown section, a project that is no id, or a path that is not text.
std::expected<BenchWindow, BenchError> decode(const QJsonObject& record);

} // namespace BenchWindowRecord
