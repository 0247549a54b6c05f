#pragma once

#include "store_test_entities.h"

#include "platform/store/model_context.h"

#include <gtest/gtest.h>

// The store the store tests share: shelves with their notes, tags and badge.
inline QList<StoreConfiguration> shelfStore(const QString& path)
{
    return {StoreConfiguration{QStringLiteral("bench"),
                               path,
                               {&Shelf::entityDescription(), &Note::entityDescription(), &Tag::entityDescription(),
                                &Badge::entityDescription()}}};
}

inline std::unique_ptr<ModelContext> openShelves(const QString& path)
{
    auto context = ModelContext::open(shelfStore(path));
    EXPECT_TRUE(context.has_value()) << (context ? "" : qPrintable(context.error().message()));
    return context ? std::move(*context) : nullptr;
}

inline QStringList noteTexts(const QList<Note*>& notes)
{
    QStringList out;
    for (const Note* note : notes)
        out << note->text();
    return out;
}
