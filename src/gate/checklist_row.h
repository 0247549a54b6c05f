#pragma once

#include "gate/removable_row.h"

// One item of the gate's CHECKLIST section: a box and the item's text. A click
// on the item ticks or unticks it; the "×" takes it off the repository's list.
class ChecklistRow : public RemovableRow {
    Q_OBJECT
public:
    enum class Tick { open, ticked };
    ChecklistRow(QString item, Tick tick, QWidget* parent = nullptr);

    const QString& item() const { return m_item; }
    bool isTicked() const { return m_isTicked; }

Q_SIGNALS:
    void toggled();

private:
    QString m_item;
    bool m_isTicked;
};
