/*
 * Puts a selection's lines into words, singular when it holds one line.
 */
#include "code/workspace/line_selection.h"

QString LineSelection::linesText() const
{
    if (first == last)
        return QStringLiteral("line %1").arg(first);
    return QStringLiteral("lines %1\u2013%2").arg(first).arg(last);
}
