#pragma once

#include "ui/kit_button.h"

// The "×" that removes a note or a checklist item. It keeps its place in the
// row but shows only while the pointer is over the row.
class RowRemoveButton : public KitButton {
    Q_OBJECT
public:
    explicit RowRemoveButton(const QString& tooltip, QWidget* parent = nullptr);

    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_shown = false;
};
