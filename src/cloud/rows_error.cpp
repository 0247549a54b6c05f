#include "cloud/rows_error.h"

QString RowsError::message() const
{
    // A failure inside a list of rows starts its path at the row's place.
    bool inRow = false;
    if (!read.path.isEmpty())
        read.path.first().toLongLong(&inRow);
    const QString where = inRow ? QStringLiteral("%1, row %2").arg(table, read.path.first()) : table;
    QString text = where + QStringLiteral(": ") + describeReadFailure(read);
    // A value that breaks its form is told by the value alone; name its column.
    if (read.kind == ReadFailure::Kind::other && read.path.size() > 1)
        text += QStringLiteral(" (column %1)").arg(read.path.last());
    return text;
}
