#include "terminal/terminal_wheel.h"

#include <QList>

#include <algorithm>
#include <cmath>

int TerminalWheel::take(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    m_pending += amount;
    const double lines = std::trunc(m_pending);
    if (lines == 0)
        return 0;
    m_pending -= lines;
    return int(std::clamp(lines, double(-mostSteps), double(mostSteps)));
}

QString TerminalWheel::cleanInput(const QString& text, LineBreaks lineBreaks)
{
    QString joined = text;
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const char32_t separator = lineBreaks == LineBreaks::kept        ? U'\n'
                               : lineBreaks == LineBreaks::asReturns ? U'\r'
                                                                     : U' ';
    QString clean;
    clean.reserve(joined.size());
    for (const char32_t character : joined.toUcs4()) {
        if (character == U'\t')
            clean += QChar(u'\t');
        else if (character == U'\n' || character == U'\r' || character == 0x85 || character == 0x2028 ||
                 character == 0x2029)
            clean += QChar(separator);
        else if (character >= 0x20 && (character < 0x7F || character > 0x9F))
            clean += QString::fromUcs4(&character, 1);
    }
    return clean;
}
