#pragma once

#include "text/conflict_region.h"

#include <QList>

#include <functional>
#include <optional>

class ConflictBar;
class DiffBlocks;
class QWidget;
struct DiffEditorStyle;

// The merge-conflict regions of the editor's text as of the last re-diff,
// one bar over the first marker line of each, and the region last stepped
// to. The bars live in the text's viewport and are placed again at every
// scroll, so they follow the text up and down and stay put sideways.
class EditorConflicts {
public:
    struct Sources {
        const DiffEditorStyle& style;
        const DiffBlocks& blocks;
    };

    // `resolve` keeps a side of a region when its bar is pressed.
    EditorConflicts(Sources sources, std::function<void(qsizetype, ConflictChoice)> resolve);

    const QList<ConflictRegion>& regions() const { return m_regions; }
    const QList<ConflictBar*>& bars() const { return m_bars; }
    std::optional<qsizetype> step() const { return m_step; }

    // Takes the regions of a new diff; true when they changed.
    bool take(QList<ConflictRegion> regions);
    // One bar per region in `viewport`, scrolled to `top`, across its width.
    void layOutBars(QWidget& viewport, double top);
    // The region after the last stepped to, or the first at or below `top`
    // before any step; none without regions.
    std::optional<qsizetype> stepNext(double top);
    // The undo step's name of keeping a side.
    static QString choiceName(ConflictChoice choice);

private:
    Sources m_sources;
    std::function<void(qsizetype, ConflictChoice)> m_resolve;
    QList<ConflictRegion> m_regions;
    QList<ConflictBar*> m_bars;
    std::optional<qsizetype> m_step;
};
