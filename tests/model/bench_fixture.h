#pragma once

#include "model/bench_schema.h"
#include "platform/store/model_context.h"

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
