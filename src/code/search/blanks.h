#pragma once

#include "text/blanks.h"

#include <QStringView>

// The finders trim a view of what was typed, with the blanks of text/blanks.h.
namespace Blanks {

inline QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace Blanks
