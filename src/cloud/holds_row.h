#pragma once

#include "platform/store/model_context.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace CloudStore {

// Whether this computer holds the row with `id` of the account's `table`,
// live in the store (the bench's synced objects and the stack caches alike);
// none for a table whose rows are not found by one id here.
std::optional<bool> holdsRow(const ModelContext& context, const QString& table, const QUuid& id);

} // namespace CloudStore
