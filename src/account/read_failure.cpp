/*
 * Words a read failure as one short text for the user, chosen by its kind; wrong types and missing
 * keys are named by column, while the remaining kind passes on its own detail.
 */
#include "account/read_failure.h"

#include <QRegularExpression>

namespace {

// Whole decimal numbers within a signed 64-bit integer name list positions,
// which the user's text leaves out.
bool namesPosition(const QString& name)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (!number.match(name).hasMatch())
        return false;
    bool fits = false;
    name.toLongLong(&fits);
    return fits;
}

} // namespace

QString describeReadFailure(const ReadFailure& failure)
{
    switch (failure.kind) {
    case ReadFailure::Kind::wrongType: {
        QStringList names;
        // List positions are dropped before joining: items, 3, name becomes items.name. A path of
        // positions alone leaves nothing to name, hence the general wording.
        for (const QString& name : failure.path)
            if (!namesPosition(name))
                names.append(name);
        if (names.isEmpty())
            return QStringLiteral("a value is not what this build expects");
        return QStringLiteral("column %1 is not what this build expects").arg(names.join(u'.'));
    }
    case ReadFailure::Kind::missingKey:
        return QStringLiteral("column %1 is missing").arg(failure.path.value(failure.path.size() - 1));
    case ReadFailure::Kind::other:
        return failure.detail;
    }
    return failure.detail;
}
