#pragma once

#include "cloud/batch.h"
#include "cloud/marks.h"
#include "cloud/row_versions.h"

#include <QHash>
#include <QMap>

#include <optional>

// The values that pass between the steps of a sync and back to the bench's
// background work that starts it.
namespace CloudStore {

// What one pull brought in: the batch of the nine batch tables, the newest
// receipt time per table that gave rows, the account's settings row and the
// attachment rows, which are applied apart from the batch. `held` has the
// rows the pull read only as versions, each one this computer holds, none
// of them among the rows read whole.
struct Pulled {
    CloudRows::Batch batch;
    QMap<QString, QDateTime> newest;
    std::optional<CloudRows::SettingsRow> settings;
    QList<CloudRows::TaskFileRow> files;
    RowVersions held;
};

// This computer's own choice of the account-wide settings.
struct Policy {
    QString mergeMethod;
    qint64 coolingHours = 0;
    QString branchPrefix;
    // When the user last chose them here, or they were taken from the account.
    std::optional<QDateTime> chosenAt;

    friend bool operator==(const Policy&, const Policy&) = default;
};

// The counts of one sync: rows sent, pulled rows written (attachment rows
// included), local objects deleted because the account recorded their deletion.
struct Outcome {
    qint64 pushed = 0;
    qint64 pulled = 0;
    qint64 removed = 0;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// A clock running on another computer: its project and since when.
struct ElsewhereClock {
    QUuid project;
    QDateTime since;

    friend bool operator==(const ElsewhereClock&, const ElsewhereClock&) = default;
};

// What a successful sync hands back. In `openElsewhere` an absent value tells
// the caller to forget that session's clock; sessions not named stay as they
// are. `policy` is the account's settings row when it is to be adopted here.
// Whether a round found the store holding less than its marks said (emptied,
// or restored from a copy older than them) and so read the account in full.
enum class Refill { none, storeHeldLess };

struct Result {
    Outcome outcome;
    Marks marks;
    QHash<QUuid, std::optional<ElsewhereClock>> openElsewhere;
    std::optional<CloudRows::SettingsRow> policy;
    Refill refill = Refill::none;
};

} // namespace CloudStore
