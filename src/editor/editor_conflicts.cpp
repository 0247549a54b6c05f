/*
 * Keeps one bar per merge-conflict region and a cursor that steps through the regions. `take`
 * stores the regions of a diff, `layOutBars` then matches the bars to them by index, and
 * `stepNext` walks the same list. The style and blocks are held by reference, so both must outlive
 * this object.
 */
#include "editor/editor_conflicts.h"

#include "editor/conflict_bar.h"
#include "editor/diff_blocks.h"
#include "editor/diff_editor_style.h"

#include <QWidget>

EditorConflicts::EditorConflicts(Sources sources, std::function<void(qsizetype, ConflictChoice)> resolve)
    : m_sources(sources), m_resolve(std::move(resolve))
{}

bool EditorConflicts::take(QList<ConflictRegion> regions)
{
    // Done before the comparison and the move, while `regions` still holds the new list; a step
    // past its end is forgotten, a smaller one keeps its index even if the regions differ.
    if (m_step && *m_step >= regions.size())
        m_step.reset();
    if (regions == m_regions)
        return false;
    m_regions = std::move(regions);
    return true;
}

void EditorConflicts::layOutBars(QWidget& viewport, double top)
{
    // Bars are reused by index, so only the surplus is deleted or the shortfall created; each is
    // then configured afresh, since its region may have changed.
    while (m_bars.size() > m_regions.size())
        delete m_bars.takeLast();
    while (m_bars.size() < m_regions.size()) {
        auto* bar = new ConflictBar(&viewport);
        bar->show();
        m_bars.append(bar);
    }
    const DiffEditorStyle& style = m_sources.style;
    const int width = viewport.width();
    for (qsizetype index = 0; index < m_regions.size(); ++index) {
        ConflictBar* bar = m_bars.at(index);
        bar->configure(m_regions.at(index), style,
                       [resolve = m_resolve, index](ConflictChoice choice) { resolve(index, choice); });
        const QRect frame =
            QRectF(0, m_sources.blocks.lineTop(m_regions.at(index).start) - top, width, style.lineHeight).toRect();
        if (bar->geometry() != frame)
            bar->setGeometry(frame);
    }
}

std::optional<qsizetype> EditorConflicts::stepNext(double top)
{
    if (m_regions.isEmpty())
        return std::nullopt;
    const auto count = m_regions.size();
    qsizetype next = 0;
    if (m_step) {
        // Wraps around: with 3 regions, a step of 2 gives (2 + 1) % 3 = 0.
        next = (*m_step + 1) % count;
    } else {
        // If every region starts above `top`, `next` stays 0 and the first region is taken.
        for (qsizetype index = 0; index < count; ++index) {
            if (m_sources.blocks.lineTop(m_regions.at(index).start) >= top) {
                next = index;
                break;
            }
        }
    }
    m_step = next;
    return next;
}

QString EditorConflicts::choiceName(ConflictChoice choice)
{
    switch (choice) {
    case ConflictChoice::current:
        return QStringLiteral("Accept Current Change");
    case ConflictChoice::incoming:
        return QStringLiteral("Accept Incoming Change");
    case ConflictChoice::both:
        return QStringLiteral("Accept Both Changes");
    }
    return {};
}
