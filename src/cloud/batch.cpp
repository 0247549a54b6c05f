/*
 * Writes a batch as one JSON object, reads it back whole or not at all, and gives chosen ids fresh
 * values. Reading passes one failure slot through the tables in turn, so the first refusal decides
 * the error. Renewing works on a copy with a single map from old to fresh ids shared by the
 * tables, which keeps rows and their references in step.
 */
#include "cloud/batch.h"

using namespace Qt::StringLiterals;

namespace {

// Reads the list under `key` into `rows`; the first refusal is kept.
template <typename Row>
void readBatchList(const QJsonObject& object, QLatin1StringView key, QList<Row>& rows,
                   std::optional<RowsError>& failure)
{
    // Once a list is refused the later ones are not read, so the error kept is the first in the
    // order of the calls.
    if (failure)
        return;
    const auto found = object.constFind(key);
    // An absent key is refused rather than taken as an empty list, which toJson writes as an empty
    // array.
    if (found == object.constEnd()) {
        failure = RowsError{u"batch"_s, ReadFailure{.kind = ReadFailure::Kind::missingKey, .path = {key}}};
        return;
    }
    // The key only finds the list; an error inside it names the row type's table instead.
    auto read = CloudRows::readRows<Row>(*found, QLatin1StringView(Row::table));
    if (!read)
        failure = read.error();
    else
        rows = std::move(*read);
}

// Fresh ids for the reserved ones, written over a row's id and references.
class FreshIds {
public:
    // The fresh ids are drawn once, up front, so a row and a reference renewed later, in another
    // table, get the same one.
    explicit FreshIds(const QSet<QUuid>& reserved)
    {
        for (const QUuid& id : reserved)
            m_fresh.insert(id, QUuid::createUuid());
    }
    // The id is its own default, so one that is not reserved stays as it is.
    void renew(QUuid& id) const { id = m_fresh.value(id, id); }
    void renew(std::optional<QUuid>& id) const
    {
        if (id)
            renew(*id);
    }
    // With A reserved and mapped to X, project A becomes X and a task whose project_id is A now
    // names X, while the task keeps its own id unless that is reserved too.
    template <typename Row, typename Reference> void renewAll(QList<Row>& rows, Reference reference) const
    {
        for (Row& row : rows) {
            renew(row.id);
            // A table without a parent reference passes nullptr; the branch is then discarded at
            // compile time, since there is no member to reach through.
            if constexpr (!std::is_same_v<Reference, std::nullptr_t>)
                renew(row.*reference);
        }
    }

private:
    QHash<QUuid, QUuid> m_fresh;
};

} // namespace

QJsonObject CloudRows::Batch::toJson() const
{
    // These keys must match the ones read looks up, or a batch written here is refused there.
    return QJsonObject{{"categories"_L1, rowsJson(categories)},
                       {"projects"_L1, rowsJson(projects)},
                       {"tasks"_L1, rowsJson(tasks)},
                       {"remotes"_L1, rowsJson(remotes)},
                       {"reviews"_L1, rowsJson(reviews)},
                       {"plannedDays"_L1, rowsJson(plannedDays)},
                       {"timeEntries"_L1, rowsJson(timeEntries)},
                       {"timeSessions"_L1, rowsJson(timeSessions)},
                       {"tombstones"_L1, rowsJson(tombstones)}};
}

std::expected<CloudRows::Batch, RowsError> CloudRows::Batch::read(const QJsonValue& value)
{
    if (!value.isObject())
        return std::unexpected(RowsError{u"batch"_s, ReadFailure{.kind = ReadFailure::Kind::wrongType}});
    const QJsonObject object = value.toObject();
    Batch batch;
    std::optional<RowsError> failure;
    readBatchList(object, "categories"_L1, batch.categories, failure);
    readBatchList(object, "projects"_L1, batch.projects, failure);
    readBatchList(object, "tasks"_L1, batch.tasks, failure);
    readBatchList(object, "remotes"_L1, batch.remotes, failure);
    readBatchList(object, "reviews"_L1, batch.reviews, failure);
    readBatchList(object, "plannedDays"_L1, batch.plannedDays, failure);
    readBatchList(object, "timeEntries"_L1, batch.timeEntries, failure);
    readBatchList(object, "timeSessions"_L1, batch.timeSessions, failure);
    readBatchList(object, "tombstones"_L1, batch.tombstones, failure);
    // Lists read before the refusal are dropped with the batch.
    if (failure)
        return std::unexpected(*failure);
    return batch;
}

CloudRows::Batch CloudRows::Batch::reassigningIDs(const QSet<QUuid>& reserved) const
{
    Batch batch = *this;
    if (reserved.isEmpty())
        return batch;
    const FreshIds fresh(reserved);
    fresh.renewAll(batch.categories, nullptr);
    fresh.renewAll(batch.projects, &ProjectRow::category_id);
    fresh.renewAll(batch.tasks, &TaskRow::project_id);
    fresh.renewAll(batch.remotes, &RemoteRow::project_id);
    fresh.renewAll(batch.reviews, &ReviewRow::project_id);
    fresh.renewAll(batch.plannedDays, &PlannedDayRow::task_id);
    fresh.renewAll(batch.timeEntries, &TimeEntryRow::project_id);
    fresh.renewAll(batch.timeSessions, &TimeSessionRow::entry_id);
    return batch;
}
