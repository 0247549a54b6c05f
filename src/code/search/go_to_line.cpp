#include "code/search/go_to_line.h"

#include "code/search/blanks.h"

#include <algorithm>
#include <limits>

QString GoToLine::prompt(int lineCount)
{
    if (lineCount < 1)
        return QStringLiteral("Go to line");
    return QStringLiteral("Go to line (1–%1)").arg(lineCount);
}

std::optional<qint64> GoToLine::typedLine(QStringView text)
{
    text = Blanks::trimmed(text);
    const QStringView digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.sliced(1) : text;
    if (digits.isEmpty() || !std::ranges::all_of(digits, [](QChar unit) { return unit >= u'0' && unit <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // QStringView::toLongLong takes a leading "-" or "+" and refuses overflow.
    const qint64 line = text.toLongLong(&ok, 10);
    return ok ? std::optional(line) : std::nullopt;
}

int GoToLine::editorLine(qint64 line)
{
    return int(std::clamp<qint64>(line, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
