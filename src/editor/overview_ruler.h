#pragma once

#include "editor/ruler_mark.h"

#include <QWidget>

class EditorMarks;
class UnifiedTextView;
struct DiffEditorStyle;

// The strip along the editor's right edge, under its vertical scroller, that
// maps the whole file onto the editor's height: bars where lines were added
// or removed, ticks where errors and warnings are. It never takes the mouse;
// the scroller's knob slides over it.
class OverviewRuler : public QWidget {
    Q_OBJECT

public:
    using Mark = RulerMark;

    static constexpr int breadth = 14;

    // The parts of the editor it reads: the marks are laid out for the
    // text's visible height.
    struct Parts {
        const DiffEditorStyle& style;
        const EditorMarks& marks;
        const UnifiedTextView& text;
    };

    OverviewRuler(QWidget* parent, Parts parts);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Parts m_parts;
};
