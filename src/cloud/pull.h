#pragma once

#include "cloud/cloud_store.h"
#include "cloud/held_versions.h"
#include "cloud/sync_records.h"

#include <QSet>

namespace CloudStore {

// The account's settings rows, read whole in the backend's order.
void fetchSettings(const Handle& store, const QString& table, const QString& token, const QObject* context,
                   Done<QList<CloudRows::SettingsRow>> done);

// Reads, every table at once, every row the backend received after each
// table's mark, and the settings row; of a record table read from a mark,
// the rows in a version `held` says this computer holds come back as their
// versions only. Changes nothing; the first failure ends it and nothing read
// before it comes back.
void pull(const Handle& store, const Marks& marks, const HeldVersions& held, const QString& token,
          const QObject* context, Done<Pulled> done);

// The ids of every record the account's deletion log names, read whole with
// the session's token.
void deletedRecordIDs(const Handle& store, const QObject* context, Done<QSet<QUuid>> done);

} // namespace CloudStore
