#pragma once

#include <QString>

// Blanks as against line ends: the tab and the Unicode space separators.
namespace Blanks {

inline bool isBlank(QChar character)
{
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

// `text` without the blanks at either end; line breaks stay. Callers with a
// rule of their own for what is blank pass it as `blank`.
QString trimmed(const QString& text, bool (*blank)(QChar) = isBlank);

} // namespace Blanks
