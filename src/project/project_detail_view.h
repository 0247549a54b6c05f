#pragma once

#include "app/tavrin_tab.h"
#include "model/project_rollup.h"
#include "screenkit/address_opener.h"
#include "ui/kit_widget.h"

#include <QHash>
#include <QTimer>
#include <QUuid>

#include <functional>

class AppState;
class DescriptionSaver;
class LinkChips;
class ModelContext;
class Project;
class QHBoxLayout;
class QPlainTextEdit;
class QVBoxLayout;

// The page of one project: its header (back link, name, category, stage and
// editor pencil; the repository facts; the description; the hours and tasks
// done; the ways into Code and the stack), and below it the project's task
// board, which the window that composes the screens makes.
//
// The description is saved in coalesced writes (see DescriptionSaver): what
// was typed is written when typing pauses, when the field loses the focus,
// when the page goes, and whenever flushPendingEdits() is called, which the
// window does before it quits. Leaving the page also clears the project's
// unseen marks, with one save when there were any.
class ProjectDetailView : public KitWidget {
    Q_OBJECT
public:
    enum class Back { shown, hidden };
    // Makes the widget below the header for the project, with its parent.
    using BoardMaker = std::function<QWidget*(Project& project, QWidget* parent)>;

    ProjectDetailView(AppState& state, ModelContext& context, const BoardMaker& makeBoard, QUuid projectID, Back back,
                      QWidget* parent = nullptr);
    ~ProjectDetailView() override;

    QUuid projectID() const { return m_projectID; }
    void setRollups(QHash<QString, ProjectRollup> rollups);
    void setAddressOpener(AddressOpener opener);

    // Writes the description typed so far, now.
    void flushPendingEdits();
    DescriptionSaver& descriptionSaver() const { return *m_saver; }
    QPlainTextEdit* descriptionField() const { return m_description; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fillTitleLine(Project& project);
    void fillFacts(Project& project);
    void fillFigures(Project& project);
    void updateDescription(Project& project);
    void descriptionEdited();
    void showInStack(TavrinTab tab);
    void leave();

    AppState& m_state;
    ModelContext& m_context;
    QUuid m_projectID;
    Back m_back;
    QHash<QString, ProjectRollup> m_rollups;
    AddressOpener m_opener;
    DescriptionSaver* m_saver = nullptr;
    QHBoxLayout* m_titleLine = nullptr;
    QWidget* m_factsRow = nullptr;
    QHBoxLayout* m_facts = nullptr;
    QPlainTextEdit* m_description = nullptr;
    LinkChips* m_links = nullptr;
    QHBoxLayout* m_figures = nullptr;
    QWidget* m_iconsRow = nullptr;
    QHBoxLayout* m_icons = nullptr;
    // Changes that come in a burst are shown once, on the next turn of the event loop.
    QTimer m_refreshTimer;
    bool m_left = false;
};
