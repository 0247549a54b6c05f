#pragma once

#include "project/repo_picker_state.h"
#include "ui/modal_shell.h"

class AccentButton;
class ProviderTabs;
class QuietButton;
class QuietScroll;
class QVBoxLayout;
class RepoRow;
class StyledLabel;

// The modal that ties a project to the GitHub or GitLab repository backing
// it: a heading and prompt, the forge tabs, the repositories the tab's
// sign-in reaches (or why there are none), and a footer with the note,
// Disconnect while the project has a repository, Cancel and Connect.
class RepoPickerModal : public ModalShell {
    Q_OBJECT
public:
    static constexpr double modalWidth = 520;

    RepoPickerModal(AppState& appState, ModelContext& context, QUuid projectID, RepoPickerState::Sources sources,
                    QWidget* parent = nullptr);

    RepoPickerState& state() { return m_state; }
    // The text in the list area while it is loading or failed; empty with a list.
    QString listText() const;
    QString footerText() const;
    QList<RepoRow*> rows() const;
    ProviderTabs* tabs() const { return m_tabs; }
    AccentButton* connectButton() const { return m_connect; }
    QuietButton* disconnectButton() const { return m_disconnect; }

protected:
    bool event(QEvent* event) override;

private:
    void showState();
    void fillRows(const QList<RepositorySummary>& repositories);

    RepoPickerState m_state;
    ProviderTabs* m_tabs = nullptr;
    QWidget* m_loading = nullptr;
    StyledLabel* m_loadingText = nullptr;
    QWidget* m_failed = nullptr;
    StyledLabel* m_failedText = nullptr;
    QuietScroll* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    StyledLabel* m_footer = nullptr;
    QuietButton* m_disconnect = nullptr;
    AccentButton* m_connect = nullptr;
};
