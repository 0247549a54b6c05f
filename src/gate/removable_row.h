#pragma once

#include "ui/kit_widget.h"

class KitButton;
class RowRemoveButton;

// A row of the gate's notes or checklist: the item as a button filling the
// width, and beside it, top-aligned, the "×" that removes the item, shown
// while the pointer is over the row.
class RemovableRow : public KitWidget {
    Q_OBJECT
public:
    KitButton* itemButton() const { return m_itemButton; }
    RowRemoveButton* removeButton() const { return m_remove; }

Q_SIGNALS:
    void removed();

protected:
    RemovableRow(const QString& removeTooltip, QWidget* parent);
    bool event(QEvent* event) override;

private:
    KitButton* m_itemButton;
    RowRemoveButton* m_remove;
};
