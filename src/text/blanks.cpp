/*
 * Narrows two indexes from the ends without letting them cross, so all-blank text comes back
 * empty.
 */
#include "text/blanks.h"

namespace Blanks {

QString trimmed(const QString& text, bool (*blank)(QChar))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

} // namespace Blanks
