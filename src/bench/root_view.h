#pragma once

#include "app/app_state.h"
#include "app/location_watch.h"
#include "web/web_engine.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class BackButton;
class BenchWindows;
class Category;
class DeployWatch;
class HandoffCover;
class CodeLocationPicker;
class ModalLayer;
class ModelContext;
class Project;
class RootHeader;
class SectionArea;
class TimeKeeper;

// The main view of one bench window. From top to bottom: the section switch
// and the header, the back row while there is somewhere to go back to, and the
// section area; over them the modal layer and, while a task is handed to an
// agent, the hand-over cover.
//
// It follows its window's state and the store: every change is gathered and
// shown once per turn of the event loop, as one redraw. In that redraw it also
// records where the window came from for Back, and clears any modal whose
// project or task has gone, so the window is never left under a modal with
// nothing on screen.
class RootView : public QWidget {
    Q_OBJECT

public:
    RootView(AppState& state, ModelContext& context, TimeKeeper& clock, BenchWindows& windows, DeployWatch& deploys,
             const QUuid& windowID, WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot,
             QWidget* parent = nullptr);

    AppState& state() const { return m_state; }
    QUuid windowID() const { return m_windowID; }
    // Whether this window carries the bench's background work.
    bool isLead() const;
    // True while any modal field of the state is set.
    bool isUnderModal() const;
    // Every project of the store, as the last redraw read them.
    const QList<Project*>& projects() const { return m_projects; }

    RootHeader* header() const { return m_header; }
    QWidget* backRow() const { return m_backRow; }
    BackButton* backButton() const { return m_back; }
    SectionArea* sectionArea() const { return m_sectionArea; }
    ModalLayer* modalLayer() const { return m_modalLayer; }
    CodeLocationPicker* locationPicker() const { return m_picker; }
    HandoffCover* handoverCover() const { return m_cover; }

    // Back: restores the newest place of the history whose project still
    // exists, dropping the places whose project is gone.
    void goBack();

    // Hands what is typed on the project pages and not yet stored to the store.
    void flushPendingEdits();

    // Shows the state now instead of at the next turn.
    void refresh();

Q_SIGNALS:
    // The first time the view is painted on screen.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void schedule();

private:
    void readProjects();
    // The location picker shows while the code section does and has a
    // repository linked or found; it is made the first time.
    void showLocationPicker();
    // Every category, in their order.
    QList<Category*> readCategories() const;

    AppState& m_state;
    ModelContext& m_context;
    BenchWindows& m_windows;
    QUuid m_windowID;
    QList<Project*> m_projects;
    LocationWatch m_locations;
    bool m_scheduled = false;
    bool m_painted = false;

    QWidget* m_content;
    RootHeader* m_header;
    QWidget* m_backRow;
    BackButton* m_back;
    SectionArea* m_sectionArea;
    ModalLayer* m_modalLayer;
    HandoffCover* m_cover;
    CodeLocationPicker* m_picker = nullptr;
};
