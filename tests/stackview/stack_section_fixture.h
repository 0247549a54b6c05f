#pragma once

#include "sheet_fixture.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

// The bench with its stack caches and a window's state beside a signed-in
// account, for the stack section's screens. The caches are filled by the real
// stack read, as the bench's background work fills them.
class StackSectionFixture : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        ASSERT_TRUE(opened.has_value());
        bench = std::move(*opened);
        state = std::make_unique<AppState>(wide, std::nullopt, std::nullopt);
    }

    void TearDown() override
    {
        state.reset();
        SheetFixture::TearDown();
    }

    AccountEnvironment sectionEnvironment()
    {
        AccountEnvironment made = environment();
        made.actions.refresh = [this] {
            ++refreshes;
            readStack();
        };
        return made;
    }

    // The account's rows read into the caches.
    void readStack()
    {
        const auto counts = run<TavrinClient::StackCounts>(
            [&](TavrinClient& client, QObject* context, auto done) { client.readStack(*bench, context, done); });
        ASSERT_TRUE(counts) << counts.error().errorDescription().toStdString();
    }

    // A list column of the account's first row of a table.
    QStringList listOf(const QString& table, const QString& column)
    {
        QStringList values;
        for (const QJsonValue& value : rowsOf(table).first().toObject().value(column).toArray())
            values.append(value.toString());
        return values;
    }

    void insert(const char* table, const QJsonArray& rows) { ASSERT_TRUE(standIn->insertRows(userID, table, rows)); }

    void setProfile(const std::optional<QStringList>& scanRepos)
    {
        QJsonObject profile{{QStringLiteral("id"), QString::fromLatin1(userID)},
                            {QStringLiteral("email"), QString::fromLatin1(email)}};
        if (scanRepos)
            profile.insert(QStringLiteral("scan_repos"), QJsonArray::fromStringList(*scanRepos));
        insert("tavrin_profile", {profile});
    }

    // A bench project, with a GitHub repository `owner/name` when given.
    Project* benchProject(const QString& name, const QString& repository = {})
    {
        Project* project = bench->insert(ModelObject::make<Project>(name, nullptr, Stage::building, QString(),
                                                                    QDateTime::currentDateTimeUtc(), std::nullopt,
                                                                    QString()));
        if (!repository.isEmpty()) {
            const QStringList parts = repository.split(u'/');
            project->setRemote(bench->insert(
                ModelObject::make<RemoteSource>(parts.value(0), parts.value(1), QString(), Provider::github)));
        }
        return project;
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    std::unique_ptr<ModelContext> bench;
    std::unique_ptr<AppState> state;
};
