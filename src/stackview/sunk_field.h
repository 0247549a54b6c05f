#pragma once

#include "ui/palette_ground.h"

class QLineEdit;

// The stack sheets' text field: a frameless line edit in the entry style and
// the ink colour on a sunk rounded ground, its placeholder dimmed.
class SunkField : public PaletteGround {
    Q_OBJECT
public:
    explicit SunkField(const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

protected:
    bool event(QEvent* event) override;

private:
    void applyLook();

    QLineEdit* m_field;
};
