#include "cloud/marks_past_own_rows.h"

#include "cloud/run_in_turn.h"
#include "cloud/table_read.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace CloudStore {
namespace {

// The versions the pull read, by table.
RowVersions pulledVersions(const Pulled& pulled)
{
    RowVersions versions;
    pulled.batch.forEachRecordTable([&versions](const auto& rows) { noteVersions(versions, rows); });
    noteVersions(versions, pulled.files);
    return versions;
}

// Where a table's walk through its receipts is.
struct Walk {
    std::optional<QDateTime> lastKnown;
    bool stopped = false;
};

// Whether the row is in a version that this computer holds already.
bool known(const QJsonObject& row, const QHash<QUuid, qint64>& pushed, const QHash<QUuid, qint64>& pulled)
{
    const std::optional<QUuid> id = parseUuid(row.value(QLatin1String("id")).toString());
    const std::optional<QDateTime> changed = parseInternetDate(row.value(QLatin1String("updated_at")).toString());
    if (!id || !changed)
        return false;
    const qint64 version = changed->toMSecsSinceEpoch();
    return pushed.value(*id, -1) == version || pulled.value(*id, -1) == version;
}

Step walkStep(const Handle& store, const QString& table, const std::shared_ptr<Marks>& marks,
              QHash<QUuid, qint64> pushed, QHash<QUuid, qint64> pulled, std::optional<QDateTime> answeredAt,
              const QString& token, const QPointer<const QObject>& guard)
{
    return [=](StepEnd end) {
        const std::optional<QDateTime> mark =
            marks->received.contains(table) ? std::optional(marks->received.value(table)) : std::nullopt;
        const QDateTime readFrom = QDateTime::currentDateTimeUtc();
        auto walk = std::make_shared<Walk>();
        const PageRows take = [walk, pushed, pulled](const QJsonArray& page) -> std::expected<void, ReadFailure> {
            for (const QJsonValue& value : page) {
                if (walk->stopped)
                    return {};
                const QJsonObject row = value.toObject();
                const std::optional<QDateTime> received =
                    parseInternetDate(row.value(QLatin1String("received_at")).toString());
                if (!received || !known(row, pushed, pulled)) {
                    walk->stopped = true;
                    return {};
                }
                walk->lastKnown = received;
            }
            return {};
        };
        readPages(store, table, mark, QStringLiteral("id"), QStringLiteral("id,updated_at,received_at"), token, guard,
                  take, [=](std::expected<std::optional<QDateTime>, SyncError> read) {
                      if (!read || !walk->lastKnown)
                          return end(std::nullopt);
                      const qint64 settled =
                          walk->stopped || !answeredAt
                              ? 0
                              : std::clamp(answeredAt->msecsTo(readFrom), qint64(0), qint64(markOverlapSeconds) * 1000);
                      const QDateTime moved = walk->lastKnown->addMSecs(settled);
                      if (!mark || moved > *mark)
                          marks->received.insert(table, moved);
                      end(std::nullopt);
                  });
    };
}

} // namespace

void markPastOwnRows(const Handle& store, const Marks& marks, const Pushed& pushed, const Pulled& pulled,
                     const QString& token, const QObject* context, std::function<void(Marks)> done)
{
    auto moved = std::make_shared<Marks>(marks);
    const QPointer<const QObject> guard(context);
    const RowVersions read = pulledVersions(pulled);
    QList<Step> steps;
    // Rows of a smaller push lie within the overlap that the next read goes
    // back by anyway.
    for (auto it = pushed.versions.cbegin(); it != pushed.versions.cend(); ++it)
        if (it.value().size() > rowsPerPage) {
            const std::optional<QDateTime> answeredAt =
                pushed.answeredAt.contains(it.key()) ? std::optional(pushed.answeredAt.value(it.key())) : std::nullopt;
            steps.append(walkStep(store, it.key(), moved, it.value(), read.value(it.key()), answeredAt, token, guard));
        }
    runInTurn(std::move(steps), context, [moved, done = std::move(done)](std::optional<SyncError>) { done(*moved); });
}

} // namespace CloudStore
