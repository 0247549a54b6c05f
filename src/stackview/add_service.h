#pragma once

#include "stackview/add_service_state.h"
#include "ui/modal_shell.h"

class SheetList;
class StyledLabel;
class SunkField;

// The sheet that starts watching a platform of the catalog: a filter field,
// the platforms it leaves (or the note that none is left), the failure of the
// last add and Cancel. A click on a platform adds it, and so does Return in
// the field when the filter leaves one; Down goes from the field to the rows.
class AddService : public ModalShell {
    Q_OBJECT
public:
    AddService(AccountEnvironment environment, QList<ServiceDef> catalog, std::function<void()> onDismiss,
               QWidget* parent = nullptr);

    AddServiceState& state() { return m_state; }

private:
    QWidget* makeContent();
    void showState();

    AddServiceState m_state;
    SunkField* m_filter = nullptr;
    SheetList* m_platforms = nullptr;
    StyledLabel* m_nothing = nullptr;
    StyledLabel* m_failure = nullptr;
    QList<ServiceDef> m_shown;
};
