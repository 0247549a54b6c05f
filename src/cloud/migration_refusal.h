#pragma once

#include "cloud/sync_error.h"

#include <QString>

#include <optional>

// Reading the backend's refusals of a sync: a database that lacks what this
// build needs, a sync trigger that names a field its record lacks.
namespace CloudStore {

// `needsMigration` for a 400 or 404 refusal whose text names one of the
// columns or tables added by later migrations, or the codes of an unknown
// column or table (searched case-sensitively); none otherwise.
std::optional<Problem> missingMigration(const SupabaseError& error);
// The table, or table and column joined by ".", that the refusal's text says
// is missing; none when it names none in a known wording.
std::optional<QString> missingName(const QString& message);
// A failed pull or push as the sync reports it: a missing migration becomes
// that problem (and is logged), anything else stays as it came.
SyncError classify(SyncError error);
// Whether a refusal's text says a trigger read a field that the record "new"
// or "old" lacks, with the quotes plain or escaped inside a JSON string.
bool namesTriggerFault(const QString& text);
// What the log keeps of a refusal body: its code and message, never its
// details or hint, which may quote the refused row.
QString refusalForLog(const std::optional<QString>& body);

} // namespace CloudStore
