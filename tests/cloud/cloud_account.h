#pragma once

#include "account/account_fixture.h"
#include "model/bench_fixture.h"
#include "synced_computer.h"

#include "cloud/pull.h"
#include "cloud/sync_round.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <chrono>

// A signed-in session against the stand-in account, with the sync engine's
// handle over it and a way to run its operations to their answer.
class CloudAccount : public SignedInAccount {
protected:
    CloudStore::Handle handle() { return CloudStore::Handle{.auth = auth.get(), .transport = &transport}; }

    template <typename T, typename Start> std::expected<T, CloudStore::SyncError> sync(Start start)
    {
        std::optional<std::expected<T, CloudStore::SyncError>> answer;
        QObject context;
        start(&context, [&](std::expected<T, CloudStore::SyncError> result) { answer = std::move(result); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(
            std::unexpected(CloudStore::SyncError{SupabaseError::of(SupabaseError::Kind::noSession)}));
    }

    // One sync round of a bench from its marks, which a successful round moves,
    // on a computer whose clock is `skew` off.
    std::expected<CloudStore::Result, CloudStore::SyncError> syncRound(ModelContext& bench, CloudStore::Marks& marks,
                                                                       const QUuid& device,
                                                                       std::chrono::seconds skew = {})
    {
        return syncRoundAs(*auth, bench, marks, device, skew);
    }
    // The round signed in with the session `as`.
    std::expected<CloudStore::Result, CloudStore::SyncError> syncRoundAs(SupabaseAuth& as, ModelContext& bench,
                                                                         CloudStore::Marks& marks, const QUuid& device,
                                                                         std::chrono::seconds skew = {})
    {
        auto result = sync<CloudStore::Result>([&](QObject* context, auto done) {
            CloudStore::sync(CloudStore::Handle{.auth = &as, .transport = &transport}, bench, marks,
                             CloudStore::Policy{}, QDateTime::currentDateTimeUtc().addSecs(skew.count()), device,
                             context, done);
        });
        if (result)
            marks = result->marks;
        return result;
    }

    std::expected<CloudStore::Result, CloudStore::SyncError> round(Computer& computer)
    {
        return syncRound(*computer.bench, computer.marks, computer.device);
    }

    // A task of a new project, saved.
    static ProjectTask* addTask(Computer& computer, const QString& title)
    {
        auto* project = computer.bench->insert(ModelObject::make<Project>(QStringLiteral("Kiln"), nullptr, Stage{},
                                                                          QString(), at(1), std::nullopt, QString()));
        auto* task = computer.bench->insert(ModelObject::make<ProjectTask>(
            title, QString(), TaskColumn::todo, Priority{}, NextKind{}, std::nullopt, at(1), 1.0));
        task->setProject(project);
        EXPECT_TRUE(saveBench(*computer.bench));
        return task;
    }

    // A computer that holds no version of any row.
    static QHash<QUuid, qint64> holdsNothing(const QString&, const QList<QUuid>&) { return {}; }

    // What the account holds, read whole.
    CloudRows::Batch accountRows() { return accountRows(*auth); }
    // What the account of the session `as` holds, read whole.
    CloudRows::Batch accountRows(SupabaseAuth& as)
    {
        const QString bearerToken = token(as);
        const auto pulled = sync<CloudStore::Pulled>([&](QObject* context, auto done) {
            CloudStore::pull(CloudStore::Handle{.auth = &as, .transport = &transport}, CloudStore::Marks{}, holdsNothing,
                             bearerToken, context, done);
        });
        EXPECT_TRUE(pulled);
        return pulled ? pulled->batch : CloudRows::Batch{};
    }

    // A batch with every list in id order, no account named and no
    // tombstones, so that two stores and the account compare row for row.
    static CloudRows::Batch comparable(CloudRows::Batch batch)
    {
        const auto settle = [](auto& rows) {
            for (auto& row : rows)
                row.user_id = std::nullopt;
            std::ranges::sort(rows, {}, [](const auto& row) { return row.id.toString(); });
        };
        settle(batch.categories);
        settle(batch.projects);
        settle(batch.tasks);
        settle(batch.remotes);
        settle(batch.reviews);
        settle(batch.plannedDays);
        settle(batch.timeEntries);
        settle(batch.timeSessions);
        batch.tombstones.clear();
        return batch;
    }
    // As text, so that a difference shows row by row.
    static std::string rowsText(const CloudRows::Batch& rows)
    {
        return QJsonDocument(rows.toJson()).toJson(QJsonDocument::Indented).toStdString();
    }

    QString token() { return token(*auth); }
    QString token(SupabaseAuth& as)
    {
        const auto bearerToken = bearer(as);
        EXPECT_TRUE(bearerToken);
        return bearerToken.value_or(QString());
    }

    // The query items of a request as the backend reads them.
    static QUrlQuery queryOf(const LoopbackHttpServer::Request& request)
    {
        const qsizetype question = request.target.indexOf('?');
        return QUrlQuery(question < 0 ? QString() : QString::fromLatin1(request.target.sliced(question + 1)));
    }
    static QString item(const LoopbackHttpServer::Request& request, const QString& name)
    {
        return queryOf(request).queryItemValue(name, QUrl::FullyDecoded);
    }

    void sql(const QByteArray& statement) { ASSERT_TRUE(standIn->database().value(statement)) << statement.toStdString(); }
    // A change to the account's schema, and the statement that takes it back
    // when the test ends: the database outlives the test.
    void changeSchema(const QByteArray& statement, const QByteArray& undo)
    {
        sql(statement);
        m_undo.prepend(undo);
    }
    // Takes back every schema change made so far, as applying the missing
    // migrations would.
    void repairSchema()
    {
        for (const QByteArray& statement : std::exchange(m_undo, {}))
            sql(statement);
    }
    void TearDown() override
    {
        repairSchema();
        Base::TearDown();
    }

private:
    using Base = SignedInAccount;
    QList<QByteArray> m_undo;
};
