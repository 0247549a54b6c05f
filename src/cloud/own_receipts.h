#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace CloudStore {

// The receipts the backend stamped on the rows of one upsert that asked for
// each row's "id" and "received_at": how many rows, and the first and the
// last receipt as the backend wrote them, to the backend's own precision.
struct OwnReceipts {
    qsizetype rows = 0;
    QString first;
    QString last;

    // None when the answer is not a list of rows that each carry an id and a
    // receipt time, or is an empty one.
    static std::optional<OwnReceipts> read(const QByteArray& answer);

    friend bool operator==(const OwnReceipts&, const OwnReceipts&) = default;
};

} // namespace CloudStore
