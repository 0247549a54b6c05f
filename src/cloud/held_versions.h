#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

class ModelContext;

namespace CloudStore {

// The versions (change times to the millisecond) that this computer holds of
// the rows of one synced table with the ids asked for; an id it holds in no
// version is left out.
using HeldVersions = std::function<QHash<QUuid, qint64>(const QString& table, const QList<QUuid>& ids)>;

// The versions the bench holds saved and unchanged since: an object with
// unsaved changes, or deleted and not yet saved, holds no version the
// account can be taken to have. A table the bench does not sync, or a read
// that fails, holds none.
HeldVersions heldVersionsIn(const ModelContext& bench);

} // namespace CloudStore
