#pragma once

#include "ui/kit_button.h"

// A small chip that shows whether an option is selected, tinted by a colour
// the caller gives. It never toggles itself: the caller decides what a click
// does and sets the new state.
class SelectChip : public KitButton {
    Q_OBJECT
public:
    enum class State { unselected, selected };
    SelectChip(QString title, QColor hue, State state, QWidget* parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    void setHue(const QColor& hue);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QColor m_hue;
    bool m_isSelected;
};
