#pragma once

#include "platform/store/model_object.h"

#include <QByteArray>
#include <QSet>

#include <optional>

class ModelContext;

// The sync marks as the store last saved them with what a round brought in.
// They travel with the store's content: a store restored from an older copy,
// emptied, or made afresh holds other marks (or none) than the settings,
// which tells the sync that the store may hold less than the settings say.
class StoredSyncMarks : public ModelObject {
public:
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    explicit StoredSyncMarks(QByteArray marks) : m_marks(std::move(marks)) {}
    explicit StoredSyncMarks(LoadingTag) {}

    // The encoded marks the store holds; none in a store that never kept any.
    static std::optional<QByteArray> read(const ModelContext& context);
    // Keeps `marks` for the next save of the context; saves nothing.
    static void keep(ModelContext& context, const QByteArray& marks);
    // Whether `touched` (what a turn of the context's changes holds) is the
    // marks alone, which nothing shows: every sync round keeps new marks,
    // and one that brought and sent nothing changes nothing else.
    static bool onlyMarks(const QSet<ModelObject*>& touched);

private:
    QByteArray m_marks;
};
