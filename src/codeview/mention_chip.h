#pragma once

#include "ui/kit_button.h"

// The small "@" key of the agent pane: a button on a sunken rounded chip
// that types a mention of the open file into the agent's prompt.
class MentionChip : public KitButton {
    Q_OBJECT

public:
    explicit MentionChip(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
