#pragma once

#include "ui/kit_widget.h"

class AccentButton;
class AppState;
class BoardText;
class QCheckBox;
class ModelContext;
class Project;
class ProjectModalState;
class QLineEdit;
class QPlainTextEdit;
class QuietButton;
class QVBoxLayout;
class SelectChip;

// The project modal's body, the one form that creates a project or edits one:
// the name, the category and stage chips, the repository of an edited
// project with its Disconnect and the switch that files the account's ready
// upgrades as a task, the description, and at its foot Delete project
// (editing), Cancel and Add or Save; Delete project asks first in place of the
// foot. It shows and edits a ProjectModalState.
//
// The window puts it in its modal frame as the content, titled state().title()
// and modalWidth wide, with state().close() as the frame's dismissal.
class ProjectModal : public KitWidget {
    Q_OBJECT
public:
    static constexpr int modalWidth = 560;

    // Create mode.
    ProjectModal(AppState& state, ModelContext& context, QWidget* parent = nullptr);
    // Edit mode for `project`.
    ProjectModal(AppState& state, ModelContext& context, Project& project, QWidget* parent = nullptr);

    ProjectModalState& state() const { return *m_state; }

    QSize minimumSizeHint() const override;

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* detailField() const { return m_detail; }
    QList<SelectChip*> categoryChips() const { return m_categoryChips; }
    QList<SelectChip*> stageChips() const { return m_stageChips; }
    // The text in place of the chips while there is no category; none otherwise.
    BoardText* noCategories() const { return m_noCategories; }
    // None in create mode and for a project without a repository.
    QuietButton* disconnectButton() const { return m_disconnect; }
    QCheckBox* filesUpgradesSwitch() const { return m_filesUpgrades; }
    // Why the last disconnect did not reach the account; none in create mode.
    BoardText* problemText() const { return m_problem; }
    // None in create mode.
    QuietButton* deleteButton() const { return m_delete; }
    QuietButton* cancelButton() const { return m_cancel; }
    AccentButton* saveButton() const { return m_save; }
    // The delete confirmation's parts, shown while it asks.
    QWidget* confirmation() const { return m_confirm; }
    BoardText* confirmationMessage() const { return m_confirmMessage; }
    QuietButton* keepButton() const { return m_keep; }
    QuietButton* confirmDeleteButton() const { return m_confirmDelete; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ProjectModal(AppState& state, ModelContext& context, ProjectModalState* modal, QWidget* parent);
    void build();
    void buildChips();
    void showState();
    void applyLook();

    ProjectModalState* m_state;
    QVBoxLayout* m_column = nullptr;
    QLineEdit* m_name = nullptr;
    QWidget* m_categoryRow = nullptr;
    QWidget* m_stageRow = nullptr;
    QList<SelectChip*> m_categoryChips;
    QList<SelectChip*> m_stageChips;
    BoardText* m_noCategories = nullptr;
    QWidget* m_repoField = nullptr;
    BoardText* m_repoName = nullptr;
    QuietButton* m_disconnect = nullptr;
    QWidget* m_upgradesField = nullptr;
    QCheckBox* m_filesUpgrades = nullptr;
    BoardText* m_problem = nullptr;
    QPlainTextEdit* m_detail = nullptr;
    QWidget* m_foot = nullptr;
    QuietButton* m_delete = nullptr;
    QuietButton* m_cancel = nullptr;
    AccentButton* m_save = nullptr;
    QWidget* m_confirm = nullptr;
    BoardText* m_confirmTitle = nullptr;
    BoardText* m_confirmMessage = nullptr;
    QuietButton* m_keep = nullptr;
    QuietButton* m_confirmDelete = nullptr;
};
