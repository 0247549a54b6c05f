/*
 * Puts a project's page in a modal card and fits the card to the window. Done, Return, the shell's
 * close callback and the loss of the project all do the same thing: they clear peekProjectID in
 * the window's looks, and nothing here deletes the widget itself. The sizes are worked out in
 * fitToWindow, once at the end of the constructor and again when the widget is resized or the look
 * changes.
 */
#include "project/project_peek.h"

#include "app/app_state.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "platform/store/model_context.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include <algorithm>

namespace {
// Both sides together.
constexpr double peekMargin = 64;
constexpr double peekMaxWidth = 1040;
constexpr double peekFreeHeight = 220;
constexpr double peekMaxPageHeight = 620;

QString projectName(QUuid id, const ModelContext& context)
{
    const Project* project = fetchProject(id, context);
    return project ? project->name() : QString();
}
} // namespace

// The base class is constructed before m_state, so the close callback captures the constructor's
// own `state`.
ProjectPeek::ProjectPeek(AppState& state, ModelContext& context, const ProjectDetailView::BoardMaker& makeBoard,
                         QUuid projectID, QWidget* parent)
    : ModalShell(
          projectName(projectID, context), peekMaxWidth, [&state] { state.looks().setPeekProjectID(std::nullopt); },
          parent),
      m_state(state), m_context(context), m_projectID(projectID)
{
    setObjectName(QStringLiteral("projectPeek"));
    auto* newTask = new OutlineButton(QStringLiteral("+ New Task"), GSFont::buttonSmall, 10, 4, 5);
    newTask->setObjectName(QStringLiteral("peekNewTask"));
    connect(newTask, &KitButton::clicked, this, [this] { m_state.modals().newTask(std::nullopt); });
    setHeader(newTask);

    m_page = new ProjectDetailView(state, context, makeBoard, projectID, ProjectDetailView::Back::hidden);
    setContent(m_page);

    footer()->addStretch(1);
    auto* openOnBoard = new QuietButton(QStringLiteral("Open on the Board"), GSFont::small);
    openOnBoard->setObjectName(QStringLiteral("peekOpenOnBoard"));
    connect(openOnBoard, &KitButton::clicked, this, [this] {
        // The quick look closes on the way, and this widget with it.
        const QUuid id = m_projectID;
        AppState& state = m_state;
        state.openSection(BenchSection::planning);
        state.closeModals();
        state.place().setOpenProjectID(id);
    });
    footer()->addWidget(openOnBoard);
    auto* doneButton = new AccentButton(QStringLiteral("Done"), GSFont::button, 16, 8, 6);
    doneButton->setObjectName(QStringLiteral("peekDone"));
    connect(doneButton, &KitButton::clicked, this, &ProjectPeek::done);
    footer()->addWidget(doneButton);

    connect(&m_context, &ModelContext::changed, this, &ProjectPeek::closeIfGone);
    fitToWindow();
}

double ProjectPeek::cardWidthFor(double availableWidth, double scale)
{
    // The room is divided by the scale because the cap and the result are unscaled: 1000 wide at
    // scale 1.25 gives 936 / 1.25 = 748.8, and 1200 at scale 1 gives the cap of 1040.
    return std::min((availableWidth - peekMargin) / scale, peekMaxWidth);
}

double ProjectPeek::pageHeightFor(double availableHeight, double scale)
{
    // This height already includes the scale, unlike the card's width. At scale 1 a window 900
    // high gives 620 and one 700 high gives 480; under 220 the result is negative, which
    // fitToWindow raises to 0.
    return std::min(availableHeight - peekFreeHeight, peekMaxPageHeight * scale);
}

bool ProjectPeek::event(QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == LookScope::changeEventType())
        fitToWindow();
    return ModalShell::event(event);
}

void ProjectPeek::keyPressEvent(QKeyEvent* event)
{
    // Return is "Done" only while no other modal of the window is up: above
    // the quick look, Return belongs to that modal.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_state.hasOpenModal()) {
        done();
        event->accept();
        return;
    }
    ModalShell::keyPressEvent(event);
}

void ProjectPeek::fitToWindow()
{
    // An event can reach this before the constructor has made the page.
    if (!m_page)
        return;
    const double scale = look().textScale;
    setCardWidth(cardWidthFor(width(), scale));
    m_page->setFixedHeight(std::max(0, int(pageHeightFor(height(), scale))));
}

void ProjectPeek::closeIfGone()
{
    // The id is compared so that a quick look already closed, or moved on to another project, is
    // left as it is.
    if (!fetchProject(m_projectID, m_context) && m_state.looks().peekProjectID() == m_projectID)
        m_state.looks().setPeekProjectID(std::nullopt);
}

void ProjectPeek::done()
{
    m_state.looks().setPeekProjectID(std::nullopt);
}

#include "moc_project_peek.cpp"
