#include "bench/section_area.h"

#include "account/supabase_auth.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "bench/bench_code_section.h"
#include "bench/bench_search_bar.h"
#include "bench/empty_section.h"
#include "bench/gate_section.h"
#include "board/board_view.h"
#include "codeview/code_view.h"
#include "platform/http_transport.h"
#include "model/project.h"
#include "model/project_figures_cache.h"
#include "project/changes_view.h"
#include "project/project_detail_view.h"
#include "project/project_list_view.h"
#include "screenkit/link_routing.h"
#include "stack/stack_rollups.h"
#include "stackview/dashboard_view.h"
#include "tasks/task_board_maker.h"
#include "tasks/week_pool_cache.h"
#include "tasks/week_view.h"

#include <QApplication>
#include <QVBoxLayout>

#include <functional>

SectionArea::SectionArea(AppState& state, ModelContext& context, TimeKeeper& clock,
                         ProjectLinksMenu::OpenWindow openWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_context(context), m_clock(clock), m_openWindow(std::move(openWindow)),
      m_figures(new ProjectFiguresCache(context, this)), m_weekPool(new WeekPoolCache(context, this)),
      m_rollups(new StackRollups(context, this)), m_code(std::make_unique<BenchCodeSection>(state, *this)),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A large bench's first showing of the week would read the pool's stored
    // figures on this thread; the pool reads them while the window opens.
    m_weekPool->readAhead();
    m_stackRefresh.setInterval(stackRefreshInterval);
    m_stackRefresh.setTimerType(Qt::PreciseTimer);
    connect(&m_stackRefresh, &QTimer::timeout, this, [this] {
        // Signed out, the loop goes on and asks nothing.
        const SupabaseAuth* account = m_state.wide().account();
        if (account && account->phase().kind == SupabaseAuth::Phase::Kind::signedIn)
            m_state.wide().askForPackageRead();
    });
}

void SectionArea::setOpenConnections(std::function<void()> openConnections)
{
    m_code->setOpenConnections(openConnections);
    m_openConnections = std::move(openConnections);
}

SectionArea::~SectionArea()
{
    // The code view goes with its workspace, before the other children.
    m_code.reset();
}

void SectionArea::show(const SectionChoice& choice)
{
    if (m_shown && choice == m_choice)
        return;
    m_shown = true;
    m_choice = choice;
    if (choice.kind == SectionChoice::Kind::dashboard)
        m_stackRefresh.start();
    else
        m_stackRefresh.stop();
    const bool code = choice.kind == SectionChoice::Kind::code;
    QWidget* next = code ? &m_code->view() : build(choice);
    if (!code)
        next->setObjectName(QStringLiteral("sectionContent"));
    if (m_content) {
        m_layout->replaceWidget(m_content, next);
        if (m_content == m_code->madeView())
            hideCode();
        else
            delete m_content;
    } else {
        m_layout->addWidget(next);
    }
    next->show();
    m_content = next;
    if (code && m_codeFocus)
        m_codeFocus->setFocus(Qt::OtherFocusReason);
}

void SectionArea::hideCode()
{
    // Hiding the widget that has the keyboard hands it on as Tab would, which
    // lights the focus ring of whatever comes next though no key was pressed.
    // The keyboard leaves the code view quietly instead, and is given back to
    // the same place when the view shows again.
    QWidget* focus = QApplication::focusWidget();
    m_codeFocus = focus && m_content->isAncestorOf(focus) ? focus : nullptr;
    if (m_codeFocus)
        m_codeFocus->clearFocus();
    m_content->hide();
}

void SectionArea::openSettings() const
{
    if (m_openSettings)
        m_openSettings();
}

QWidget* SectionArea::build(const SectionChoice& choice) const
{
    // The board and the list stand under the search bar while a search is
    // open, made after it so that Tab goes from the search to what it finds.
    const auto searched = [this, &choice](const std::function<QWidget*()>& view) -> QWidget* {
        if (!choice.showsSearch)
            return view();
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new BenchSearchBar(m_state, m_context));
        layout->addWidget(view(), 1);
        return column;
    };
    const auto quoted = [](const Project* project) { return QStringLiteral("\u201C%1\u201D").arg(project->name()); };
    switch (choice.kind) {
    case SectionChoice::Kind::gateClosed:
    case SectionChoice::Kind::gateOpen:
        return makeGateSection(m_state, m_context, choice, [this] {
            if (m_openConnections)
                m_openConnections();
        });
    case SectionChoice::Kind::changes:
        if (ForgeServices* forges = m_state.wide().forges())
            return new ChangesView(m_state, m_context, *forges, *choice.project);
        return new EmptySection(QStringLiteral("Changes of %1").arg(quoted(choice.project)),
                                QStringLiteral("The forges are not reachable in this window."));
    case SectionChoice::Kind::projectPage:
        return m_rollups->follow(new ProjectDetailView(m_state, m_context, taskBoardMaker(m_state, m_context, m_clock),
                                                 choice.project->id(), ProjectDetailView::Back::shown));
    case SectionChoice::Kind::code:
        break;
    case SectionChoice::Kind::dashboard:
        return new DashboardView(
            m_state, m_context,
            {.account = {.auth = m_state.wide().account(),
                         .transport = &m_state.wide().transport(),
                         .actions = StackActions::of(m_state)},
             .search = {.transport = &m_state.wide().transport(), .defaults = &m_state.wide().defaults()},
             .openLink = [opener = LinkRouting::opener(m_state)](const QUrl& url) { opener.open(url); },
             .openSettings = [this] { openSettings(); }});
    case SectionChoice::Kind::board:
        return searched([this] {
            auto* board = m_rollups->follow(new BoardView(m_state, m_context, *m_figures));
            board->setOpenWindow(m_openWindow);
            board->setOpenSettings([this] { openSettings(); });
            return board;
        });
    case SectionChoice::Kind::list:
        return searched([this] {
            auto* list = m_rollups->follow(new ProjectListView(m_state, m_context, *m_figures));
            list->setOpenWindow(m_openWindow);
            return list;
        });
    case SectionChoice::Kind::week:
        // The week plan searches its pool in a field of its own.
        return new WeekView(m_state, m_context, *m_weekPool);
    }
    return nullptr;
}

#include "moc_section_area.cpp"
