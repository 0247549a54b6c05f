#pragma once

#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "platform/store/model_context.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A bench store for one test: in memory, or in a file of a temporary folder
// when the test reopens it.
inline std::unique_ptr<ModelContext> openBench(const QString& path = QString())
{
    auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), path, benchSchema()}});
    EXPECT_TRUE(context.has_value()) << (context ? "" : qPrintable(context.error().message()));
    return context ? std::move(*context) : nullptr;
}

// The bench store with the stack caches in memory beside it, as the app opens them.
inline std::unique_ptr<ModelContext> openBenchWithCaches(const QString& path = QString())
{
    auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), path, benchSchema()},
                                       StoreConfiguration{QStringLiteral("tavrin"), QString(), cacheSchema()}});
    EXPECT_TRUE(context.has_value()) << (context ? "" : qPrintable(context.error().message()));
    return context ? std::move(*context) : nullptr;
}

// The time zone of the tests that need one with summer time.
inline constexpr const char* berlinZone = "Europe/Berlin";

// A time in March 2026, in UTC.
inline QDateTime at(int day, int hour = 12)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0), Qt::UTC);
}

// Every object of a type in the store.
template <class T> QList<T*> all(const ModelContext& context)
{
    return context.fetch<T>().value();
}

// A file's bytes, or none when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
