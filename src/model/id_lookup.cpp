#include "model/id_lookup.h"

StorePredicate equalToAny(const QString& column, QList<QUuid> ids)
{
    if (ids.size() == 1)
        return StorePredicate::equal(column, ids.first());
    const qsizetype half = ids.size() / 2;
    return equalToAny(column, ids.first(half)) || equalToAny(column, ids.sliced(half));
}
