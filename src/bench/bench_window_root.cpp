#include "bench/bench_window_root.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/menu_commands.h"
#include "app/tavrin_scene_root.h"
#include "bench/root_view.h"
#include "bench/store_banners.h"
#include "bench/code_handoff.h"
#include "bench/code_link_prompt.h"
#include "bench/section_area.h"

#include <QCloseEvent>
#include <QVBoxLayout>

BenchWindowRoot::BenchWindowRoot(const BenchWindow& window, BenchWindows& windows, ModelContext& context,
                                 TimeKeeper& clock, DeployWatch& deploys, const MenuCommands::Actions& actions,
                                 WebEngine::RootCheck runsAsRoot, QWidget* parent)
    : QMainWindow(parent), m_value(window), m_windows(windows), m_entry(windows.entryFor(window))
{
    showBadge(0);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(minimumWindowSize);
    resize(1280, 860);
    AppState& state = *m_entry->state;

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banners = new StoreBanners(state.wide());
    m_rootView = new RootView(state, context, clock, windows, deploys, window.id, std::move(runsAsRoot));
    m_rootView->sectionArea()->setOpenSettings(actions.openAccountSettings);
    m_rootView->sectionArea()->setOpenConnections(actions.openConnectionsSettings);
    column->addWidget(m_banners);
    column->addWidget(m_rootView, 1);
    setCentralWidget(body);
    connect(m_rootView, &RootView::firstPainted, this, &BenchWindowRoot::firstPainted);

    new TavrinSceneRoot(*this, state.wide());
    MenuCommands::install(*this, state, actions);
    // Over the whole view: the question stands whatever the modal layer holds.
    // Both go with the main view, whose code section they act on.
    new CodeLinkPrompt(state, *m_rootView, m_rootView);
    new CodeHandoff(state, m_rootView->sectionArea()->code(), m_rootView);
}

BenchWindowRoot::~BenchWindowRoot()
{
    // The views read the window's state to the end, so they go before it.
    delete takeCentralWidget();
}

void BenchWindowRoot::showBadge(int count)
{
    setWindowTitle(count > 0 ? QStringLiteral("Tavrin (%1)").arg(count) : QStringLiteral("Tavrin"));
}

void BenchWindowRoot::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // At once rather than a turn later: a link that arrives with the start
    // then finds this window instead of asking for another one.
    m_windows.attach(this, m_value.id);
}

void BenchWindowRoot::closeEvent(QCloseEvent* event)
{
    if (m_closeCheck && !m_closeCheck()) {
        event->ignore();
        return;
    }
    event->accept();
    m_windows.windowClosed(this);
}

#include "moc_bench_window_root.cpp"
