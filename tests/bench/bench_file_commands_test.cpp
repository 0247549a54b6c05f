#include "bench/bench_file_commands.h"

#include "cloud/bench_file.h"
#include "cloud/whole_bench.h"
#include "model/bench_schema.h"
#include "model/category.h"
#include "model/project.h"
#include "platform/store/model_context.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class BenchFileCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context);
        auto* category = context->insert(ModelObject::make<Category>(u"Work"_s, 1, 0, false));
        context->insert(ModelObject::make<Project>(u"Kiln"_s, category, Stage::idea, QString(),
                                                   QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        ASSERT_TRUE(context->save());
    }

    // Runs the export and waits for what it says.
    BenchFileCommands::Outcome exported(const QString& path)
    {
        std::optional<BenchFileCommands::Outcome> outcome;
        commands.exportTo(path, [&outcome](const BenchFileCommands::Outcome& said) { outcome = said; });
        EXPECT_TRUE(waitUntil([&outcome] { return outcome.has_value(); }));
        return outcome.value_or(BenchFileCommands::Outcome{u"never finished"_s, {}});
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::unique_ptr<ModelContext> context =
        ModelContext::open({StoreConfiguration{u"bench"_s, QString(), benchSchema()}}).value_or(nullptr);
    BenchFileCommands commands{*context};
};

TEST_F(BenchFileCommandsTest, TheExportedFileHoldsTheBenchAndSaysNothing)
{
    const QString path = dir.filePath(u"bench.json"_s);

    EXPECT_EQ(exported(path), BenchFileCommands::Outcome{});

    const auto document = BenchFile::decode(contents(path));
    ASSERT_TRUE(document) << qPrintable(document.error().message());
    EXPECT_EQ(document->bench, CloudStore::allRows(*context));
}

TEST_F(BenchFileCommandsTest, AnExportThatCannotBeWrittenSaysWhy)
{
    const QString path = dir.filePath(u"no such folder/bench.json"_s);

    const BenchFileCommands::Outcome outcome = exported(path);

    EXPECT_EQ(outcome.message, u"Could not export the bench."_s);
    EXPECT_FALSE(outcome.detail.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
