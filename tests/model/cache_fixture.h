#pragma once

#include "model/cache_schema.h"
#include "platform/store/model_context.h"

#include <gtest/gtest.h>

#include <memory>

// The store of the stack caches for one test: in memory as the application keeps
// it, or in a file of a temporary folder when a test reopens it to see what the
// stored form keeps.
inline std::unique_ptr<ModelContext> openCaches(const QString& path = QString())
{
    auto context = ModelContext::open({StoreConfiguration{QStringLiteral("tavrin"), path, cacheSchema()}});
    EXPECT_TRUE(context.has_value()) << (context ? "" : qPrintable(context.error().message()));
    return context ? std::move(*context) : nullptr;
}
