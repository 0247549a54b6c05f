#pragma once

#include "ui/kit_widget.h"

class AccentButton;
class AppState;
class BackButton;
class ChangesViewState;
class ForgeServices;
class ModelContext;
class Project;
class QVBoxLayout;
class SegmentTrack;
class StyledLabel;

// The page of one project's pull or merge requests: a header with Back, the
// title, the two tabs, the button that opens a new change and the number
// still to read, over the list of the chosen tab. It shows its state and
// forwards clicks; what they do is the state's.
class ChangesView : public KitWidget {
    Q_OBJECT
public:
    ChangesView(AppState& state, ModelContext& context, ForgeServices& forges, Project& project,
                QWidget* parent = nullptr);

    ChangesViewState& state() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void schedule();
    void refresh();
    void fillList();
    void addStatus(const QString& message);

    ChangesViewState* m_model;
    BackButton* m_back;
    StyledLabel* m_title;
    StyledLabel* m_projectName;
    SegmentTrack* m_tabs;
    AccentButton* m_openChange;
    StyledLabel* m_toRead;
    QVBoxLayout* m_list;
    bool m_scheduled = false;
    bool m_wasShown = false;
};
