#pragma once

#include "project/project_detail_view.h"
#include "ui/modal_shell.h"

#include <QUuid>

class AppState;
class ModelContext;

// The quick look: a project's page, without its back link, in a modal card
// over whatever the window shows, with "+ New Task", "Open on the Board" and
// "Done". The card is at most 1040 wide (times the text scale) and keeps 32 of
// margin at each side; the page inside is at most 620 tall (times the scale)
// and leaves 220 of the window's height free.
//
// It closes by clearing the window's peekProjectID, and does so by itself when
// its project leaves the store.
class ProjectPeek : public ModalShell {
    Q_OBJECT
public:
    ProjectPeek(AppState& state, ModelContext& context, const ProjectDetailView::BoardMaker& makeBoard, QUuid projectID,
                QWidget* parent = nullptr);

    ProjectDetailView* page() const { return m_page; }

    // The card's width before the text scale and the page's height, for the
    // room the window offers.
    static double cardWidthFor(double availableWidth, double scale);
    static double pageHeightFor(double availableHeight, double scale);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitToWindow();
    void closeIfGone();
    void done();

    AppState& m_state;
    ModelContext& m_context;
    QUuid m_projectID;
    ProjectDetailView* m_page = nullptr;
};
