/*
 * Builds the contents of one bench window and redraws them from the window's state. Signals from
 * the state, the store, the window registry and the code section lead to schedule(), which gathers
 * them into one refresh() at the next turn of the event loop. refresh() reads the projects anew,
 * drops what the state can no longer show and then passes the result to the header, the section
 * area and the modal layer, so its steps depend on their order. The handover cover lies above them
 * all.
 */
#include "bench/root_view.h"

#include "app/app_wide.h"
#include "bench/bench_code_section.h"
#include "bench/bench_windows.h"
#include "bench/handoff_cover.h"
#include "bench/modal_layer.h"
#include "bench/modal_slots.h"
#include "bench/root_header.h"
#include "bench/section_area.h"
#include "bench/turn_publishing.h"
#include "board/agent_change_strip.h"
#include "code/workspace/code_workspace.h"
#include "codeview/code_location_picker.h"
#include "model/category.h"
#include "model/project.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "project/deploy_strip.h"
#include "project/project_detail_view.h"
#include "screenkit/back_button.h"
#include "screenkit/link_routing.h"
#include "ui/look_scope.h"

#include <QHBoxLayout>
#include <QMetaMethod>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A project's menu opens new windows where the registry can open them.
ProjectLinksMenu::OpenWindow newWindowOpener(const BenchWindows& windows)
{
    // An empty opener stands for "no new windows". The other one holds the registry by reference,
    // so the registry must outlive whatever keeps it.
    if (!windows.canOpenBench())
        return {};
    return [&windows](const BenchWindow::Seed& seed) { windows.openBench(seed); };
}

} // namespace

// The modal layer is given the code section and the rollups of the section area, so the area has
// to exist first. Content, modal layer and cover are all children of this widget and overlap,
// which is why resizeEvent() places them.
RootView::RootView(AppState& state, ModelContext& context, TimeKeeper& clock, BenchWindows& windows,
                   DeployWatch& deploys, const QUuid& windowID, WebEngine::RootCheck runsAsRoot, QWidget* parent)
    : QWidget(parent), m_state(state), m_context(context), m_windows(windows), m_windowID(windowID), m_locations(state),
      m_content(new QWidget(this)), m_header(new RootHeader(state)), m_backRow(new QWidget),
      m_back(new BackButton(state.navigation().backTitle())),
      m_sectionArea(new SectionArea(state, context, clock, newWindowOpener(windows))),
      m_modalLayer(new ModalLayer(state, context, clock, m_sectionArea->code(), m_sectionArea->rollups(),
                                  std::move(runsAsRoot), this)),
      m_cover(new HandoffCover(this))
{
    setObjectName(QStringLiteral("rootView"));
    // Agents' turns publish their branches whatever window shows what.
    TurnPublishing::of(state.wide(), context);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    auto* back = new QHBoxLayout(m_backRow);
    back->setContentsMargins(30, 0, 30, 14);
    back->addWidget(m_back);
    back->addStretch(1);
    m_backRow->setObjectName(QStringLiteral("backRow"));
    column->addWidget(m_backRow);
    column->addWidget(m_sectionArea, 1);
    auto* deployStrip = new DeployStrip(deploys);
    deployStrip->setAddressOpener(LinkRouting::opener(state));
    column->addWidget(deployStrip);
    column->addWidget(new AgentChangeStrip(state.wide().agentChanges()));
    connect(m_back, &BackButton::clicked, this, &RootView::goBack);

    m_cover->hide();

    // Every announced change of the window's state is shown at the next turn.
    const QMetaMethod redraw = metaObject()->method(metaObject()->indexOfMethod("schedule()"));
    // The signals are found through the meta-object, so one added to a part later is connected
    // without being named here. Counting from methodOffset() takes in the part's own class and
    // leaves out what it inherits. schedule() is also looked up by name, at run time: renaming it
    // without changing the string breaks these connections with no compile error.
    for (QObject* part : state.parts()) {
        const QMetaObject* partMeta = part->metaObject();
        for (int index = partMeta->methodOffset(); index < partMeta->methodCount(); ++index) {
            const QMetaMethod method = partMeta->method(index);
            // A signal with parameters is passed over, so a part must announce a change with a
            // plain signal for the window to redraw.
            if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
                connect(part, method, this, redraw);
        }
    }
    connect(&context, &ModelContext::changed, this, &RootView::schedule);
    connect(&windows, &BenchWindows::leadChanged, this, &RootView::schedule);
    // The branch and worktree dialogs need a repository open in the section.
    connect(&m_sectionArea->code(), &BenchCodeSection::repositoryChanged, this, &RootView::schedule);
    // Called directly, so the window has its contents before the event loop runs again.
    refresh();
}

bool RootView::isLead() const
{
    return m_windows.lead() == m_windowID;
}

bool RootView::isUnderModal() const
{
    return ModalSlots::isUnderModal(m_state);
}

void RootView::schedule()
{
    // However many changes come in one turn, the first starts the timer and the rest return here.
    if (m_scheduled)
        return;
    m_scheduled = true;
    // The flag is checked again when the timer fires: a refresh() called directly in the meantime
    // has cleared it, and the timer then has nothing left to do. With `this` as context, the timer
    // is dropped if the view is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (m_scheduled)
            refresh();
    });
}

void RootView::readProjects()
{
    auto projects = m_context.fetch<Project>();
    if (!projects) {
        qCWarning(lcStore, "The bench window could not read the projects: %s", qPrintable(projects.error().message()));
        // After a failed read the list is empty, so no pointer from an earlier read stays in use.
        m_projects.clear();
        return;
    }
    m_projects = *projects;
}

QList<Category*> RootView::readCategories() const
{
    // A failed read counts as having no categories. The stable sort keeps the fetched order among
    // those with the same sort index.
    QList<Category*> categories = m_context.fetch<Category>().value_or(QList<Category*>{});
    std::ranges::stable_sort(categories, {}, [](const Category* category) { return category->sortIndex(); });
    return categories;
}

void RootView::refresh()
{
    m_scheduled = false;
    // Comes before everything that looks a project up, as the pointers of the last redraw may be
    // out of date.
    readProjects();
    BenchCodeSection& code = m_sectionArea->code();
    code.setProjects(m_projects);
    // A code section that has not been made yet counts as having no repository, and its workspace
    // is not asked.
    const auto codeRepository = code.isMade() && code.workspace().repositories().currentRepo()
                                    ? ModalSlots::CodeRepository::open
                                    : ModalSlots::CodeRepository::none;

    // A move made since the last redraw goes into the history first, so the
    // back row below shows it.
    m_locations.settle();
    // Runs before shown() below, with the same projects and repository, so both judge by the same
    // facts.
    ModalSlots::clearVanished(m_state, m_projects, codeRepository);
    // A page whose project is gone, deleted here or by another computer's
    // sync, gives way; a sync moves the window from nowhere else.
    if (m_state.place().openProjectID() && !SectionChoice::projectFor(m_state.place().openProjectID(), m_projects))
        m_state.place().setOpenProjectID(std::nullopt);

    m_header->refresh(m_projects, readCategories());
    // Read only now, since the step above may just have closed the page.
    const bool page = SectionChoice::projectFor(m_state.place().openProjectID(), m_projects) != nullptr;
    m_backRow->setVisible(!page && !m_state.showsGateOrChanges() && !m_state.navigation().history().isEmpty() &&
                          m_state.place().benchSection() != BenchSection::code);
    // Set on every redraw, because settle() may have added a newer entry to go back to.
    m_back->setDestination(m_state.navigation().backTitle());
    m_sectionArea->show(SectionChoice::choose(m_state, m_projects));
    m_modalLayer->show(ModalSlots::shown(m_state, m_projects, codeRepository));
    showLocationPicker();

    const std::optional<HandoverNotice::Handover> handover = m_state.handover().handingOver();
    m_cover->setTitle(handover ? handover->title : QString());
    m_cover->setShown(handover.has_value());
    // Raised each time so that it stays above the modal layer.
    m_cover->raise();
    // What changed during this redraw (a history entry, a cleared modal) is
    // already shown.
    m_scheduled = false;
}

void RootView::showLocationPicker()
{
    BenchCodeSection& code = m_sectionArea->code();
    const bool shows =
        m_state.place().benchSection() == BenchSection::code && code.isMade() &&
        (!code.workspace().repoLinks().links().isEmpty() || !code.workspace().cloneDiscovery().discovered().isEmpty());
    // The picker is made once, when first needed, and from then on only shown or hidden; the
    // header takes it a single time.
    if (shows && !m_picker) {
        m_picker = new CodeLocationPicker(code.workspace(), m_context, m_state);
        m_header->setLocationPicker(m_picker);
        // Clones found later bring the picker for a window with no link yet.
        connect(&code.workspace().cloneDiscovery(), &CloneDiscovery::discoveredChanged, this, &RootView::schedule);
    }
    // Until there is a picker, the planning header simply stays in place.
    if (!m_picker)
        return;
    m_picker->setProjects(m_projects);
    m_picker->setVisible(shows);
    const bool page = SectionChoice::projectFor(m_state.place().openProjectID(), m_projects) != nullptr;
    // A project page, a gate or the changes screen keeps the planning header even in the code
    // section; the code header stands only over the code itself.
    m_header->setCodeHeaderShown(shows && !page && !m_state.showsGateOrChanges());
}

void RootView::flushPendingEdits()
{
    // The search goes through all descendants, so a page is found however deep it sits.
    for (ProjectDetailView* page : findChildren<ProjectDetailView*>())
        page->flushPendingEdits();
}

void RootView::goBack()
{
    // Entries are taken off until one can be restored, and those whose project is gone are lost
    // for good. If page B comes off first and B is deleted, it is skipped; page A comes next and
    // is restored, and what lies below stays in the history. An empty history changes nothing.
    while (const std::optional<BenchLocation> entry = m_state.navigation().popHistory()) {
        const std::optional<QUuid> id = entry->project   ? entry->project
                                        : entry->changes ? entry->changes
                                                         : entry->gateProject;
        const Project* project = SectionChoice::projectFor(id, m_projects);
        // An entry that names no project can always be restored; one that does needs it found and
        // not deleted.
        if (!id || (project && !project->isDeleted())) {
            m_state.restore(*entry);
            return;
        }
    }
}

void RootView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), LookScope::of(this).palette.bg);
    // Reports the first paint once, after the background is filled; later paints only fill.
    if (!m_painted) {
        m_painted = true;
        Q_EMIT firstPainted();
    }
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout holds these three, so each is given the full area by hand; otherwise the modal
    // layer and the cover would not follow the window's size.
    m_content->setGeometry(rect());
    m_modalLayer->setGeometry(rect());
    m_cover->setGeometry(rect());
}

#include "moc_root_view.cpp"
