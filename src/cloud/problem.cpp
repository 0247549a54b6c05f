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
    case Kind::refusedRecords:
        if (refused == 1)
            return QStringLiteral("The account would not take the %1 record %2, which stays on this computer only; "
                                  "everything else was sent.")
                .arg(table, record);
        return QStringLiteral("The account would not take %1 records (the first is the %2 record %3), which stay on "
                              "this computer only; everything else was sent.")
            .arg(refused)
            .arg(table, record);
    }
    return {};
}

} // namespace CloudStore
