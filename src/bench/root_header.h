#pragma once

#include <QList>
#include <QWidget>

class AccentButton;
class AppState;
class BoardTypeFilter;
class Category;
class OutlineButton;
class PinnedRow;
class Project;
class SectionToggle;
class SegmentTrack;

// The top of a bench window: the section switch centred in its own row, then
// the header with the wordmark, the planning view toggle, the button to a
// project's pull or merge requests and the button that makes a new project or
// task, each shown only where it applies. In the code section the code header
// stands in its place: the wordmark, then the location picker pinned a fixed
// distance past the section switch's trailing edge.
class RootHeader : public QWidget {
    Q_OBJECT

public:
    RootHeader(AppState& state, QWidget* parent = nullptr);

    // Shows what the state and the projects call for now; `projects` is every
    // project of the store.
    void refresh(const QList<Project*>& projects, const QList<Category*>& categories);

    // Puts the code section's location picker in the code header; once.
    void setLocationPicker(QWidget* picker);
    // The code header in place of the planning one, or the planning one.
    void setCodeHeaderShown(bool shown);

    SectionToggle* sectionToggle() const { return m_sections; }
    SegmentTrack* viewToggle() const { return m_views; }
    OutlineButton* requestsButton() const { return m_requests; }
    AccentButton* newItemButton() const { return m_newItem; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseSection(int index);
    void pinLocationPicker();

    AppState& m_state;
    QList<Project*> m_projects;
    SectionToggle* m_sections;
    BoardTypeFilter* m_filter;
    SegmentTrack* m_views;
    OutlineButton* m_requests;
    AccentButton* m_newItem;
    QWidget* m_planningHeader;
    QWidget* m_codeHeader;
    PinnedRow* m_codeRow;
};
