#pragma once

#include <QList>
#include <QWidget>

class AccentButton;
class AppState;
class BoardTypeFilter;
class Category;
class OutlineButton;
class QHBoxLayout;
class Project;
class SectionToggle;
class SegmentTrack;

// The top of a bench window: the section switch centred in its own row, then
// the header with the wordmark, the planning view toggle, the button to a
// project's pull or merge requests and the button that makes a new project or
// task, each shown only where it applies.
class RootHeader : public QWidget {
    Q_OBJECT

public:
    RootHeader(AppState& state, QWidget* parent = nullptr);

    // Shows what the state and the projects call for now; `projects` is every
    // project of the store.
    void refresh(const QList<Project*>& projects, const QList<Category*>& categories);

    // Puts the code section's location picker beside the wordmark; once.
    void setLocationPicker(QWidget* picker);

    SectionToggle* sectionToggle() const { return m_sections; }
    SegmentTrack* viewToggle() const { return m_views; }
    OutlineButton* requestsButton() const { return m_requests; }
    AccentButton* newItemButton() const { return m_newItem; }

private:
    void chooseSection(int index);

    AppState& m_state;
    QList<Project*> m_projects;
    SectionToggle* m_sections;
    BoardTypeFilter* m_filter;
    SegmentTrack* m_views;
    OutlineButton* m_requests;
    AccentButton* m_newItem;
    QHBoxLayout* m_headerRow = nullptr;
};
