/*
 * Keeps laid-out rows in two generations. A request moves its row from either one into m_current,
 * or lays it out anew, and paintEnded makes m_current the previous generation. What was still in
 * m_previous by then is dropped.
 */
#include "editor/row_layouts.h"

#include <QTextOption>

// Removes the entry it finds, so the caller must store it again. The text is only the hash key:
// rows of equal text may differ in font, formats or composition, so the whole row is compared.
std::shared_ptr<const QTextLayout> RowLayouts::take(Entries& from, const Row& row)
{
    const auto found = from.find(row.text);
    if (found == from.end())
        return nullptr;
    QList<Entry>& entries = *found;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (entries.at(index).row == row) {
            std::shared_ptr<const QTextLayout> layout = entries.at(index).layout;
            entries.remove(index);
            if (entries.isEmpty())
                from.erase(found);
            return layout;
        }
    }
    return nullptr;
}

std::shared_ptr<const QTextLayout> RowLayouts::layout(Row row)
{
    std::shared_ptr<const QTextLayout> layout = take(m_current, row);
    if (!layout)
        layout = take(m_previous, row);
    if (!layout) {
        auto made = std::make_shared<QTextLayout>(row.text, row.font);
        if (row.compositionAt >= 0)
            made->setPreeditArea(row.compositionAt, row.composition);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setUseDesignMetrics(true);
        made->setTextOption(option);
        made->setFormats(row.formats);
        // Without the cache, QTextLayout drops most of its shaping at endLayout and would redo it
        // when drawn.
        made->setCacheEnabled(true);
        made->beginLayout();
        QTextLine line = made->createLine();
        if (line.isValid())
            line.setPosition({0, 0});
        made->endLayout();
        layout = std::move(made);
    }
    const QString key = row.text;
    m_current[key].append({std::move(row), layout});
    return layout;
}

void RowLayouts::paintEnded()
{
    m_previous = std::move(m_current);
    m_current = {};
}
