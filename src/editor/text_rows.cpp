#include "editor/text_rows.h"

#include <QFontMetricsF>

#include <algorithm>

void TextRows::breakAll(const QFont& font, double width)
{
    m_breaker.emplace(font, width);
    QList<qsizetype> extra;
    extra.reserve(m_buffer.blockCount());
    for (qsizetype block = 0; block < m_buffer.blockCount(); ++block)
        extra.append(extraRowsOf(block));
    m_rows.assign(std::move(extra));
}

void TextRows::unbreak()
{
    m_breaker.reset();
    m_rows.clear();
}

void TextRows::breakChanged()
{
    const EditorBuffer::LastChange& change = m_buffer.lastChange();
    QList<qsizetype> fresh;
    for (qsizetype block = change.changedBlock;
         block <= change.changedBlock + change.addedBlocks && block < m_buffer.blockCount(); ++block)
        fresh.append(extraRowsOf(block));
    m_rows.replace(change.changedBlock, change.removedBlocks + 1, fresh);
}

qsizetype TextRows::extraRowsOf(qsizetype block) const
{
    return m_breaker ? m_breaker->breaks(m_buffer.blockText(block)).size() : 0;
}

QList<qsizetype> TextRows::rowBreaks(QStringView line) const
{
    return m_breaker ? m_breaker->breaks(line) : QList<qsizetype>();
}

QList<qsizetype> TextRows::rowStarts(qsizetype block) const
{
    QList<qsizetype> starts{0};
    if (m_breaker && m_rows.extra(block) > 0)
        starts.append(m_breaker->breaks(m_buffer.blockText(block)));
    return starts;
}

qsizetype TextRows::rowIndex(const QList<qsizetype>& starts, qsizetype inBlock)
{
    const auto after = std::upper_bound(starts.cbegin(), starts.cend(), inBlock);
    return std::max<qsizetype>(after - starts.cbegin() - 1, 0);
}

TextRows::Row TextRows::row(qsizetype block, const QList<qsizetype>& starts, qsizetype index) const
{
    const qsizetype start = m_buffer.blockStart(block);
    const bool last = index + 1 >= starts.size();
    return {start + starts.at(index), last ? m_buffer.blockEnd(block) : start + starts.at(index + 1), last};
}

qsizetype TextRows::rowOf(qsizetype block, qsizetype inBlock) const
{
    return hasExtraRows(block) ? rowIndex(rowStarts(block), inBlock) : 0;
}

void TextRows::measureWidest(const QFont& font)
{
    const double advance = QFontMetricsF(font).horizontalAdvance(u'M');
    qsizetype widest = 0;
    for (qsizetype block = 0; block < m_buffer.blockCount(); ++block)
        widest = std::max(widest, m_buffer.blockEnd(block) - m_buffer.blockStart(block));
    m_widestBlock = double(widest) * advance;
}

void TextRows::widenForChange(const QFont& font)
{
    const EditorBuffer::LastChange& change = m_buffer.lastChange();
    const double advance = QFontMetricsF(font).horizontalAdvance(u'M');
    for (qsizetype block = change.changedBlock;
         block <= change.changedBlock + change.addedBlocks && block < m_buffer.blockCount(); ++block)
        m_widestBlock =
            std::max(m_widestBlock, double(m_buffer.blockEnd(block) - m_buffer.blockStart(block)) * advance);
}
