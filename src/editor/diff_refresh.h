#pragma once

#include "text/conflict_region.h"
#include "text/unified_diff.h"

#include <QObject>
#include <QTimer>

#include <functional>

class EditorBuffer;
class SyntaxColours;
class TextLines;

// Works the text's diff against the base and its conflict regions out
// again: a small text at once, a large one on the pool once typing pauses,
// taken unless the text or the base changed meanwhile. The syntax colours
// are worked out beside the diff, each taken as it comes.
class DiffRefresh : public QObject {
public:
    // A diff and the conflict regions of the same text.
    struct Worked {
        UnifiedDiff diff;
        QList<ConflictRegion> conflicts;
    };

    struct Sources {
        const TextLines& base;
        const EditorBuffer& buffer;
        SyntaxColours& colours;
    };

    // `apply` takes each diff worked out.
    DiffRefresh(Sources sources, std::function<void(Worked)> apply);

    void now();
    // After typing pauses, on the pool.
    void afterPause() { m_pause.start(); }
    // The text changed again: the pause starts over, if at all.
    void stopPause() { m_pause.stop(); }
    // A diff was taken: one still under way is of an older text or base.
    void taken();

private:
    void onPool();

    Sources m_sources;
    std::function<void(Worked)> m_apply;
    QTimer m_pause;
    // Counts the diffs asked for, so one worked out for an older text or
    // base is dropped.
    quint64 m_round = 0;
};
