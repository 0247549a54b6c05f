#pragma once

#include "time/time_entry_sheet.h"
#include "ui/modal_shell.h"

#include <functional>

class AccentButton;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class StyledLabel;

// The time entry sheet in the window's modal frame: project, start, total and
// note, the line that says which day the entry counts towards or why the total
// is refused, and Delete (when editing), Cancel and Add or Save.
class TimeEntrySheetView : public ModalShell {
    Q_OBJECT
public:
    TimeEntrySheetView(TimeKeeper& clock, TimeEntrySheet::Mode mode, std::function<void()> onDismiss,
                       QWidget* parent = nullptr);

    TimeEntrySheet& sheet() { return m_sheet; }

protected:
    bool event(QEvent* event) override;

private:
    QWidget* makeForm();
    // The offered projects follow the store; the choice stays.
    void fillProjects();
    void refresh();
    void applyLook();

    TimeKeeper& m_clock;
    TimeEntrySheet m_sheet;
    std::function<void()> m_onDismiss;
    QList<Project*> m_offered;
    QWidget* m_fields = nullptr;
    StyledLabel* m_nothing = nullptr;
    QComboBox* m_project = nullptr;
    QDateTimeEdit* m_start = nullptr;
    QLineEdit* m_total = nullptr;
    QWidget* m_totalBox = nullptr;
    QLineEdit* m_note = nullptr;
    StyledLabel* m_message = nullptr;
    AccentButton* m_commit = nullptr;
};
