#pragma once

#include "ui/kit_widget.h"

#include <QDateTime>

#include <optional>

class QDateEdit;
class ChoiceChips;
class SelectChip;

// A task's due date while it is being edited: the chip "+ DUE" while there is
// none (a click gives the start of today), else a date field and "✕", which
// clears it. It reports each change; the owner keeps the value.
class DueControl : public KitWidget {
    Q_OBJECT
public:
    explicit DueControl(QWidget* parent = nullptr);

    void setDue(const std::optional<QDateTime>& due);
    std::optional<QDateTime> due() const { return m_due; }
    SelectChip* addChip() const;
    QDateEdit* dateField() const { return m_field; }
    QWidget* clearButton() const { return m_clear; }

Q_SIGNALS:
    void dueChanged(const std::optional<QDateTime>& due);

protected:
    bool event(QEvent* event) override;

private:
    void applyLook();

    std::optional<QDateTime> m_due;
    ChoiceChips* m_add = nullptr;
    QWidget* m_picked = nullptr;
    QDateEdit* m_field = nullptr;
    QWidget* m_clear = nullptr;
};
