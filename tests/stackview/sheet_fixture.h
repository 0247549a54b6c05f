#pragma once

#include "account/account_fixture.h"
#include "model/cache_schema.h"
#include "platform/store/model_context.h"
#include "stackview/account_environment.h"
#include "support/render_screens.h"

#include <QWidget>

// A signed-in session against the account's stand-in and a window for a stack
// screen, counting the stack refreshes and dismissals the screen asks for.
class SheetFixture : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Room for the widest card at the larger text scale.
        window.resize(1000, 760);
        LookScope::set(&window, galleryLook(Theme::dark, 1.0));
    }

    AccountEnvironment environment()
    {
        return AccountEnvironment{.auth = auth.get(), .transport = &transport, .actions = {[this] { ++refreshes; }}};
    }

    std::function<void()> dismisser()
    {
        return [this] { ++dismissals; };
    }

    // The requests that reached the account's tables.
    qsizetype tableWrites(const QByteArray& table) const
    {
        return std::ranges::count_if(standIn->requests(), [&](const LoopbackHttpServer::Request& request) {
            return request.method == "POST" && request.path() == "/rest/v1/" + table;
        });
    }

    // The account's rows of a table, as the signed-in user reads them.
    QJsonArray rowsOf(const QString& table)
    {
        const auto rows = await<QJsonArray>([&](QObject* context, auto done) {
            client->fetchRowsOnce(table, *auth->accessToken(), context, done);
        });
        EXPECT_TRUE(rows.has_value());
        return rows.value_or(QJsonArray{});
    }

    // The stack's caches, empty, as the stack read fills them.
    static std::unique_ptr<ModelContext> openCaches()
    {
        auto opened = ModelContext::open({StoreConfiguration{QStringLiteral("tavrin"), QString(), cacheSchema()}});
        EXPECT_TRUE(opened.has_value());
        return opened ? std::move(*opened) : nullptr;
    }

    void render(QWidget& screen, const QString& name) { renderScreens(screen, QStringLiteral("account"), name, &window); }

    QWidget window;
    int refreshes = 0;
    int dismissals = 0;
};
