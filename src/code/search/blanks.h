#pragma once

#include <QChar>
#include <QStringView>

// The blanks the finders trim and a preview drops as indentation: tab and the
// Unicode space separators, never line breaks.
namespace Blanks {

inline bool isBlank(QChar unit)
{
    return unit == u'\t' || unit.category() == QChar::Separator_Space;
}

inline QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace Blanks
