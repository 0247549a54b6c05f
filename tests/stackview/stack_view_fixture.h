#pragma once

#include "sheet_fixture.h"

#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "platform/store/model_context.h"

#include <QTest>

// The bench and the stack caches in one context, read from the account's
// stand-in, for a stack view whose refresh reads the account again as the
// bench's does.
class StackViewFixture : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Room for the full views' cards at the larger text scale.
        window.resize(1200, 900);
        auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        ASSERT_TRUE(opened.has_value());
        context = std::move(*opened);
    }

    void readStack()
    {
        ASSERT_TRUE(run<TavrinClient::StackCounts>(
            [&](TavrinClient& c, QObject* on, auto done) { c.readStack(*context, on, done); }));
    }

    AccountEnvironment readingEnvironment()
    {
        AccountEnvironment environment = SheetFixture::environment();
        environment.actions.refresh = [this] {
            ++refreshes;
            client->readStack(*context, &window, [](auto) {});
        };
        environment.actions.focus = [this](const QString& name, const std::optional<QUuid>&) { focused.append(name); };
        return environment;
    }

    // Clicks the child of that name, which must be there.
    static void clickChild(QWidget* root, const QString& name)
    {
        QWidget* target = root->findChild<QWidget*>(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
    }

    std::unique_ptr<ModelContext> context;
    QStringList focused;
};
