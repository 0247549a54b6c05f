#pragma once

#include "ui/kit_widget.h"

// The ground of a modal's text box: card-coloured, rounded, outlined inside
// in the rule colour.
class NoteBox : public KitWidget {
    Q_OBJECT
public:
    using KitWidget::KitWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
