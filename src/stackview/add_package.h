#pragma once

#include "stackview/add_package_state.h"
#include "ui/modal_shell.h"

class OutlineButton;
class SheetList;
class StyledLabel;
class SunkChoice;
class SunkField;

// The sheet that starts watching a package: a registry picker and a name
// field, the status of the search, the hits to pick from, the failure of the
// last add, and the add and Cancel buttons. Return in the field adds the name
// as typed. An add that went through calls `onAdded`, then `onDismiss`.
class AddPackage : public ModalShell {
    Q_OBJECT
public:
    AddPackage(AccountEnvironment environment, AddPackageState::Search search, std::function<void()> onDismiss,
               std::function<void()> onAdded, QWidget* parent = nullptr);

    AddPackageState& state() { return m_state; }

private:
    QWidget* makeContent();
    void showState();
    void showHits();

    AddPackageState m_state;
    SunkChoice* m_registry = nullptr;
    SunkField* m_name = nullptr;
    StyledLabel* m_status = nullptr;
    SheetList* m_hits = nullptr;
    StyledLabel* m_failure = nullptr;
    OutlineButton* m_add = nullptr;
    QList<RegistryHit> m_shownHits;
};
