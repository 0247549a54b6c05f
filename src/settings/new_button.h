#pragma once

#include "ui/titled_button.h"

// The small outlined capitals button of the settings' section heads ("+ ADD",
// "USE TAVRIN", "COPY"): the title in the bold label face in the secondary
// ink, turning to the accent under the pointer, inside a rounded border of the
// same colour.
class NewButton : public TitledButton {
    Q_OBJECT
public:
    explicit NewButton(QString title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
