#include "editor/row_breaker.h"

#include <QChar>
#include <QFontMetricsF>
#include <QTextOption>

#include <cmath>

namespace {

bool isBreakingSpace(char32_t codePoint)
{
    return codePoint == u' ' || codePoint == u'\t';
}

bool isCombiningMark(char32_t codePoint)
{
    // Below the first block of combining marks, nothing combines.
    if (codePoint < 0x300)
        return false;
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return codePoint == 0x200D; // a zero-width joiner binds its neighbours
    }
}

// The code point at `at` and how many units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView line, qsizetype at)
{
    const QChar unit = line.at(at);
    if (unit.isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, line.at(at + 1)), 2};
    return {unit.unicode(), 1};
}

} // namespace

RowBreaker::RowBreaker(const QFont& font, double width)
    : m_font(font), m_width(width), m_tabStop(QTextOption().tabStopDistance())
{
    const QFontMetricsF metrics(m_font);
    for (char32_t codePoint = 0; codePoint < m_ascii.size(); ++codePoint)
        m_ascii[codePoint] = codePoint < 32 ? 0 : metrics.horizontalAdvance(QChar(codePoint));
}

double RowBreaker::advance(char32_t codePoint) const
{
    if (codePoint < m_ascii.size())
        return m_ascii[codePoint];
    const auto found = m_others.constFind(codePoint);
    if (found != m_others.cend())
        return *found;
    const double measured = QFontMetricsF(m_font).horizontalAdvance(QString::fromUcs4(&codePoint, 1));
    m_others.insert(codePoint, measured);
    return measured;
}

double RowBreaker::tabAdvance(double x) const
{
    if (m_tabStop <= 0)
        return 0;
    return (std::floor(x / m_tabStop) + 1) * m_tabStop - x;
}

double RowBreaker::measure(QStringView line, qsizetype from, qsizetype to) const
{
    double x = 0;
    for (qsizetype at = from; at < to;) {
        const auto [codePoint, units] = codePointAt(line, at);
        x += codePoint == u'\t' ? tabAdvance(x) : advance(codePoint);
        at += units;
    }
    return x;
}

// Most lines of a source file are plain ASCII and far shorter than a row:
// a sum of table look-ups settles them.
bool RowBreaker::fitsOneRow(QStringView line) const
{
    double x = 0;
    for (const QChar unit : line) {
        const char16_t code = unit.unicode();
        if (code >= m_ascii.size() || code == u'\t')
            return false;
        x += m_ascii[code];
    }
    return x <= m_width;
}

QList<qsizetype> RowBreaker::breaks(QStringView line) const
{
    QList<qsizetype> starts;
    if (m_width <= 0 || fitsOneRow(line))
        return starts;
    qsizetype rowStart = 0;
    // The start of the last word on this row that follows a space, where
    // the row would rather break.
    qsizetype wordStart = -1;
    bool afterSpace = false;
    double x = 0;
    for (qsizetype at = 0; at < line.size();) {
        const auto [codePoint, units] = codePointAt(line, at);
        const bool space = isBreakingSpace(codePoint);
        const bool mark = isCombiningMark(codePoint);
        if (afterSpace && !space && !mark)
            wordStart = at;
        if (!space && !mark && at > rowStart && x + advance(codePoint) > m_width) {
            rowStart = wordStart > rowStart ? wordStart : at;
            starts.append(rowStart);
            wordStart = -1;
            x = measure(line, rowStart, at);
        }
        x += codePoint == u'\t' ? tabAdvance(x) : advance(codePoint);
        afterSpace = space;
        at += units;
    }
    return starts;
}

qsizetype RowBreaker::rowCount(QStringView line) const
{
    return breaks(line).size() + 1;
}
