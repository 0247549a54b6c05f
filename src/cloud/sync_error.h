#pragma once

#include "account/supabase_error.h"
#include "cloud/problem.h"
#include "platform/store/store_error.h"

#include <expected>
#include <functional>
#include <variant>

namespace CloudStore {

// Why a sync step failed: the backend's refusal or a request without an
// answer, a problem the user must act on, or the local store's refusal to save.
struct SyncError {
    std::variant<SupabaseError, Problem, StoreError> failure;

    const SupabaseError* backend() const { return std::get_if<SupabaseError>(&failure); }
    const Problem* problem() const { return std::get_if<Problem>(&failure); }
    const StoreError* store() const { return std::get_if<StoreError>(&failure); }
    // The sentence the sync status shows unchanged.
    QString errorDescription() const;
    // The log's: the sentence, after the table a backend failure names.
    QString logText() const;
};

template <typename T> using Done = std::function<void(std::expected<T, SyncError>)>;

} // namespace CloudStore
