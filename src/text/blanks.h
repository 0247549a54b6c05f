#pragma once

#include <QString>

// Blanks as against line ends: the tab and the Unicode space separators.
namespace Blanks {

bool isBlank(QChar character);
// `text` without the blanks at either end; line breaks stay.
QString trimmed(const QString& text);

} // namespace Blanks
