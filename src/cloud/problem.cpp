#include "cloud/problem.h"

namespace CloudStore {

QString Problem::errorDescription() const
{
    static const QString apply =
        QStringLiteral("Run the files in Supabase/ it hasn't had in the SQL editor, then sync again.");
    switch (kind) {
    case Kind::needsMigration:
        if (missing)
            return QStringLiteral("The database has no ") + *missing + QStringLiteral(", which this build needs. ")
                   + apply;
        return QStringLiteral("The database is behind this build. ") + apply;
    case Kind::brokenTrigger:
        return QStringLiteral("The database refuses every change to ") + table
               + QStringLiteral(" because of a fault in its sync trigger. ") + apply;
    case Kind::anotherAccount:
        return QStringLiteral("This computer's bench was synced as another account, so nothing was copied.");
    }
    return {};
}

} // namespace CloudStore
