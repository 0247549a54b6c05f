#pragma once

#include "platform/store/store_predicate.h"

#include <QList>
#include <QString>

#include <optional>

// What a fetch asks for: the objects of one type that match a predicate, in a
// sort order, at most `limit` of them. The store answers it in SQLite and
// corrects the answer with the objects that have unsaved edits, so an unsaved
// edit is never missed or out of order. Ties, and requests without a sort,
// keep row order: stored rows first, newly inserted objects after them.
struct StoreRequest {
    struct Sort {
        enum class Order { ascending, descending };
        QString column;
        Order order = Order::ascending;
    };

    std::optional<StorePredicate> predicate;
    QList<Sort> sort;
    std::optional<qsizetype> limit;

    bool matches(const ModelObject& object) const { return !predicate || predicate->matches(object); }
    // The WHERE and ORDER BY text for rows of `entity`, values appended to `bindings`.
    std::expected<QString, StoreError> sql(const EntityDescription& entity, QVariantList& bindings) const;
    // Orders objects as the SQL orders their rows.
    void order(QList<ModelObject*>& objects) const;
    bool precedes(const ModelObject& a, const ModelObject& b) const;
};
