#pragma once

#include "cloud/cloud_store.h"
#include "cloud/own_receipts.h"
#include "cloud/row_versions.h"
#include "cloud/sync_records.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

#include <chrono>

class ModelContext;

namespace CloudStore {

struct PushFrom {
    QUuid user;
    // Objects changed at or after it are sent; all of them without one.
    std::optional<QDateTime> since;
    std::optional<Policy> policy;
    // What this round's pull read: the account's settings row, and rows the
    // account holds already, which an object that still equals them does
    // not send back.
    Pulled pulled;
    // Objects kept against an older deletion, whose tombstones leave the account.
    QList<QUuid> revived;
    // Objects sent again whenever they changed: the account is behind them.
    QSet<QUuid> behind;
    QString token;
};

// What a push sent: how many rows, the version of each object it wrote,
// when (on this computer's steady clock) the backend answered the write of
// each table, and the receipts the backend stamped on each table's rows, where
// its answer gave them.
struct Pushed {
    qint64 rows = 0;
    RowVersions versions;
    QMap<QString, std::chrono::milliseconds> answeredAt;
    QMap<QString, OwnReceipts> receipts;
};

// Sends, one request at a time, the changed rows of the eight model tables
// and the attachments that the account does not hold as they are here, the
// settings row when this computer's choice is newer than the account's,
// and the whole deletion log; then deletes the rows the log names and the
// account's tombstones of revived objects, and takes the sent log out of the
// store (unsaved: the round saves). The number of rows sent; the first
// failure ends it, and what was sent before stays sent. A record the account
// refuses holds back no other: the push goes on without it and then fails,
// naming it, with the log kept to be sent again.
void push(const Handle& store, ModelContext& bench, const PushFrom& from, const QObject* context, Done<Pushed> done);

} // namespace CloudStore
