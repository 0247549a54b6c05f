#pragma once

#include "platform/store/store_error.h"

#include <QString>
#include <QVariantList>

#include <expected>
#include <functional>
#include <optional>

class ModelContext;

// A task of the week plan's pool as its stored row has it: what the pool's
// rule reads of it, and the group of the pool that counts it, its project's
// row and its column as stored. Its texts are read only for the search.
struct WeekStoredTask {
    enum class Texts { without, with };

    qint64 row = 0;
    qint64 project = 0;
    QString column;
    // Milliseconds of its due date.
    std::optional<qint64> due;
    QString title;
    QString note;

    // Hands over each stored task with a project that is not done and that
    // `condition` picks: none picks all of them, else an SQL condition over
    // the task's row whose values bind from ?2 on.
    static std::expected<void, StoreError> read(const ModelContext& context, Texts texts, const QString& condition,
                                                const QVariantList& values,
                                                const std::function<void(const WeekStoredTask&)>& each);
};
