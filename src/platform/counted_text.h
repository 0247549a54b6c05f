#pragma once

#include <QString>
#include <QStringView>

// A count and its noun, the noun in the singular for one: "1 project",
// "3 projects", "0 projects".
inline QString countedText(qint64 count, QStringView one, QStringView many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many).toString();
}
