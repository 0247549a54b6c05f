#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A count and its noun, the noun in the singular for one: "1 project",
// "3 projects", "0 projects".
inline QString countedText(qint64 count, QStringView one, QStringView many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many).toString();
}

// Where a stepper stands among counted things, counted from 0: "change 2 of
// 3". Without a place, or with only one thing, the count alone: "3 changes".
inline QString countedPlace(qint64 count, std::optional<qint64> place, QStringView one, QStringView many)
{
    if (!place || count <= 1)
        return countedText(count, one, many);
    return one.toString() + u' ' + QString::number(*place + 1) + QStringLiteral(" of ") + QString::number(count);
}
