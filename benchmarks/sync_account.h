#pragma once

#include "seeded_account.h"

#include "cloud/sync_round.h"
#include "platform/store/model_context.h"
#include "support/wait_until.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The synced tables in the order a pull reads them, each with the order of
// its reading.
inline const std::pair<QString, QString> syncedTables[] = {
    {QStringLiteral("categories"), QStringLiteral("received_at,id")},
    {QStringLiteral("projects"), QStringLiteral("received_at,id")},
    {QStringLiteral("tasks"), QStringLiteral("received_at,id")},
    {QStringLiteral("remotes"), QStringLiteral("received_at,id")},
    {QStringLiteral("reviews"), QStringLiteral("received_at,id")},
    {QStringLiteral("planned_days"), QStringLiteral("received_at,id")},
    {QStringLiteral("time_entries"), QStringLiteral("received_at,id")},
    {QStringLiteral("time_sessions"), QStringLiteral("received_at,id")},
    {QStringLiteral("task_files"), QStringLiteral("received_at,id")},
    {QStringLiteral("tombstones"), QStringLiteral("received_at,record_id")},
    {QStringLiteral("settings"), QStringLiteral("user_id")},
};

inline constexpr std::chrono::minutes longestWait{10};

// Runs one asynchronous operation to its answer; none when it never came.
template <typename T>
std::optional<T> answerOf(const std::function<void(const QObject*, std::function<void(T)>)>& start)
{
    std::optional<T> answer;
    QObject context;
    start(&context, [&](T result) { answer = std::move(result); });
    if (!waitUntil([&] { return answer.has_value(); }, longestWait))
        return std::nullopt;
    return answer;
}

// One empty account on the stand-in, the sync engine's handle over its
// session, and the bench that the cases pass along: the large bench after its
// first sync, with its marks.
struct SyncAccount : SeededAccount {
    QTemporaryDir dir;
    CloudStore::Handle handle;
    QUuid user;
    QUuid device = QUuid::createUuid();
    std::unique_ptr<ModelContext> synced;
    CloudStore::Marks marks;
    QString token;

    explicit SyncAccount(Serving serving = Serving::here);

    // Removes every synced row of the account, straight in its database.
    bool emptyAccount();
    // One sync round of `bench` from `roundMarks`, which it moves on; why it
    // failed, none when it did not.
    std::optional<QString> round(ModelContext& bench, CloudStore::Marks& roundMarks);

    static std::unique_ptr<SyncAccount>& shared();
};
