/*
 * Places the panes of the code section by hand, with no Qt layout between them. relayout() reads
 * the workspace's links, checkout and layout, then sets the visibility and geometry of the panes
 * in one pass. The dividers only store a size in the layout, and the panes move when the layout's
 * change signal runs relayout() again. Show and hide events start and stop the upkeep, and the
 * shortcuts act on the workspace, the sidebar or an overlay laid over the whole section.
 */
#include "codeview/code_view.h"

#include "agents/claude_sessions.h"
#include "codeview/claude_pane.h"

#include "code/workspace/code_workspace.h"
#include "codeview/close_tab_key.h"
#include "codeview/code_body_choice.h"
#include "codeview/code_command_target.h"
#include "codeview/code_main.h"
#include "codeview/code_sidebar.h"
#include "codeview/code_welcome.h"
#include "codeview/git_panel.h"
#include "codeview/panel_bar.h"
#include "codeview/terminal_panel.h"
#include "editor/editor_command_anchor.h"
#include "editor/search/go_to_line_panel.h"
#include "editor/search/quick_open_panel.h"
#include "terminal/terminal_sessions.h"
#include "ui/command_keys.h"
#include "ui/hairline.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

using Flag = CodeLayout::Flag;
using Size = CodeLayout::Size;

constexpr double viewDividerWidth = PaneDivider::thickness;
// The room kept for a shown agent pane while the sidebar is sized.
constexpr double viewAgentReserve = CodeView::leastAgentWidth + viewDividerWidth;

} // namespace

// An agent pane counts here with its least width, not its wished one, so a wide agent pane never
// squeezes the sidebar. It also lets agentPaneWidth() call this function without the two depending
// on each other. With a total of 900, no agent and a wish of 600, the sidebar gets 900 - 360 =
// 540, less one divider.
double CodeView::sidebarWidth(const Wishes& wishes, double total)
{
    const double reserve = wishes.showsAgent ? viewAgentReserve : 0;
    const double room = total - viewDividerWidth - reserve - leastMainWidth;
    // The least width is applied last, so it wins even when the room is smaller or negative.
    // std::clamp would not do, as its behaviour is undefined once the upper bound falls below the
    // lower.
    return std::max(leastSidebarWidth, std::min(wishes.browserWidth, room));
}

// The sidebar is settled first and the agent pane takes from what is left. With a total of 1200
// and wishes of 300 and 600, the sidebar keeps 300 and the agent gets 1200 - 300 - 360 = 540, less
// two dividers.
double CodeView::agentPaneWidth(const Wishes& wishes, double total)
{
    const double left = wishes.showsBrowser ? sidebarWidth(wishes, total) + viewDividerWidth : 0;
    const double room = total - left - viewDividerWidth - leastMainWidth;
    return std::max(leastAgentWidth, std::min(wishes.claudeWidth, room));
}

// Only the ceiling is held at the least height; a smaller wish comes back as it is. A wish of 700
// in a total of 800 gives 800 - 220 = 580, and in a total of 300 it gives 110, not 80.
double CodeView::terminalHeight(double wished, double total)
{
    return std::min(wished, std::max(leastTerminalHeight, total - keptHeight));
}

// Members are initialised in the order the class declares them, whatever the order here. So
// m_panes has to stay declared before the panes that take it as parent, and m_target before
// m_anchor.
CodeView::CodeView(CodeWorkspace& workspace, CodeUpkeep::Options upkeep, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_upkeep(workspace, std::move(upkeep)),
      m_welcome(new CodeWelcome(workspace, this)), m_panes(new QWidget(this)),
      m_sidebar(new CodeSidebar(workspace, m_panes)), m_main(new CodeMain(workspace, m_panes)),
      m_terminalPanel(new TerminalPanel(workspace, TerminalSessions::shared(), m_panes)),
      m_agentPlace(new ClaudePane(workspace, ClaudeSessions::shared())),
      m_topRule(new Hairline(Qt::Horizontal, m_panes)), m_barRule(new Hairline(Qt::Horizontal, m_panes)),
      m_bar(new PanelBar(workspace, m_panes)), m_closeTab(new CloseTabKey(workspace, *this)),
      m_target(new CodeCommandTarget(workspace, this)), m_anchor(new EditorCommandAnchor(m_target, this))
{
    setObjectName(QStringLiteral("codeView"));
    // Without this Qt delivers neither dragEnterEvent() nor dropEvent().
    setAcceptDrops(true);
    m_panes->setObjectName(QStringLiteral("codePanes"));
    // The agent pane is made without a parent, so it joins the others here and is owned by m_panes
    // from now on.
    m_agentPlace->setParent(m_panes);
    // Shown, with no size: it registers the target when its window shows.
    m_anchor->setGeometry(0, 0, 0, 0);

    // The dividers' callbacks keep a reference to this layout, so the workspace must outlive the
    // view.
    CodeLayout& layout = m_workspace.layout();
    m_sidebarDivider = new PaneDivider(
        Qt::Vertical, sidebarLimits, PaneDivider::PaneSide::before,
        // A drag starts from the width shown, which may be less than wished.
        [this] { return sidebarWidth(wishes(), width()); },
        [&layout](double value) { layout.setSize(value, Size::browserWidth); }, m_panes);
    m_agentDivider = new PaneDivider(
        Qt::Vertical, agentLimits, PaneDivider::PaneSide::after, [&layout] { return layout.size(Size::claudeWidth); },
        [&layout](double value) { layout.setSize(value, Size::claudeWidth); }, m_panes);
    m_terminalDivider = new PaneDivider(
        Qt::Horizontal, terminalLimits, PaneDivider::PaneSide::after,
        [&layout] { return layout.size(Size::terminalHeight); },
        [&layout](double value) { layout.setSize(value, Size::terminalHeight); }, m_panes);
    m_sidebarDivider->setObjectName(QStringLiteral("sidebarDivider"));
    m_agentDivider->setObjectName(QStringLiteral("agentDivider"));
    m_terminalDivider->setObjectName(QStringLiteral("terminalDivider"));

    addKeys();
    // These signals cover what relayout() depends on besides the view's own size: flags and sizes,
    // links, and the checkout that the agent and terminals need.
    connect(&layout, &CodeLayout::changed, this, &CodeView::relayout);
    connect(&m_workspace.repoLinks(), &RepoLinks::changed, this, &CodeView::relayout);
    connect(&m_workspace, &CodeWorkspace::repositoryChanged, this, &CodeView::relayout);
    connect(&m_workspace, &CodeWorkspace::checkoutsChanged, this, &CodeView::relayout);
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, &CodeView::relayout);
    // Another repository can mean another project, so the sidebar's is picked again from the list
    // setProjects() stored.
    connect(&m_workspace, &CodeWorkspace::repositoryChanged, this,
            [this] { m_sidebar->setProject(m_workspace.repositories().currentProject(m_projects)); });
    relayout();
}

CodeView::~CodeView()
{
    // A view destroyed while shown may get no hideEvent() of its own, since virtual calls stop
    // reaching this class once its destructor ends. The upkeep is therefore stopped here.
    m_upkeep.disappeared();
}

void CodeView::addKeys()
{
    using CommandKeys::Command;
    const std::pair<Command, std::function<void()>> keys[] = {
        {Command::searchFiles, [this] { m_workspace.focusSearch(); }},
        {Command::quickOpen, [this] { showQuickOpen(); }},
        {Command::goToLine, [this] { showGoToLine(); }},
        {Command::reopenClosedTab, [this] { m_workspace.reopenClosedTab(); }},
        // Anywhere in the section but a terminal, which keeps its Alt keys.
        {Command::stageFile, [this] { m_sidebar->gitPanel().stageFromKey(); }},
        {Command::goToGitList, [this] { m_sidebar->showGitList(); }},
    };
    // connect() keeps its own copy of the action, so the table may end with this function. The
    // shortcuts belong to the view and go with it.
    for (const auto& [command, action] : keys) {
        auto* shortcut = new QShortcut(CommandKeys::keys(command), this);
        connect(shortcut, &QShortcut::activated, this, action);
    }
}

// The list holds plain pointers that are used again after this returns, so the projects must live
// until another list replaces them.
void CodeView::setProjects(const QList<Project*>& projects)
{
    m_projects = projects;
    m_welcome->setProjects(projects);
    m_sidebar->setProject(m_workspace.repositories().currentProject(projects));
    m_upkeep.setProjects(projects);
    m_agentPlace->setProject(m_workspace.repositories().currentProject(projects));
}

// The sizes are the stored ones, not yet fitted to the window. Without a checkout the agent pane
// is held back but its flag stays set, so the pane returns with the next checkout.
CodeView::Wishes CodeView::wishes() const
{
    const CodeLayout& layout = m_workspace.layout();
    return {.showsBrowser = layout.flag(Flag::showsBrowser),
            .browserWidth = layout.size(Size::browserWidth),
            .showsAgent = layout.flag(Flag::showsClaude) && m_workspace.checkout().has_value(),
            .claudeWidth = layout.size(Size::claudeWidth)};
}

void CodeView::relayout()
{
    const bool linked = !m_workspace.repoLinks().links().isEmpty();
    m_welcome->setVisible(!linked);
    m_panes->setVisible(linked);
    // Both get the full area even while hidden, so whichever shows next already has its size.
    m_welcome->setGeometry(rect());
    m_panes->setGeometry(rect());
    if (m_overlay)
        m_overlay->setGeometry(rect());
    if (!linked)
        return;

    const Wishes wished = wishes();
    const CodeLayout& layout = m_workspace.layout();
    const bool showsTerminal = layout.flag(Flag::showsTerminal) && m_workspace.checkout().has_value();
    // A pane that goes with the keys in it would hand them to whatever comes
    // next in the window; they go to the file instead.
    const QWidget* focused = QApplication::focusWidget();
    // This has to be worked out before a pane is hidden, because hiding the widget with the focus
    // makes Qt move it on. The focus itself is moved at the end, once the panes are placed.
    const bool keysLeave =
        focused && std::ranges::any_of(std::initializer_list<std::pair<QWidget*, bool>>{{m_sidebar, wished.showsBrowser},
                                                                                      {m_agentPlace, wished.showsAgent},
                                                                                      {m_terminalPanel, showsTerminal}},
                                       [&](const auto& pane) { return !pane.second && pane.first->isAncestorOf(focused); });

    const int total = width();
    const int barTop = height() - PanelBar::barHeight;
    // One pixel above the bar is left for m_barRule. In a view lower than the bar the row shrinks
    // to 0 instead of going negative.
    const int rowHeight = std::max(0, barTop - 1);
    const int sidebar = wished.showsBrowser ? int(std::lround(sidebarWidth(wished, total))) : 0;
    const int agent = wished.showsAgent ? int(std::lround(agentPaneWidth(wished, total))) : 0;
    const int divider = PaneDivider::thickness;

    m_sidebar->setVisible(wished.showsBrowser);
    m_sidebarDivider->setVisible(wished.showsBrowser);
    m_agentDivider->setVisible(wished.showsAgent);
    m_agentPlace->setVisible(wished.showsAgent);
    if (wished.showsBrowser) {
        m_sidebar->setGeometry(0, 0, sidebar, rowHeight);
        m_sidebarDivider->setGeometry(sidebar, 0, divider, rowHeight);
    }
    const int mainLeft = wished.showsBrowser ? sidebar + divider : 0;
    const int mainRight = wished.showsAgent ? total - agent - divider : total;
    // The main pane takes the whole pixels that the rounded side panes leave, so no gap opens.
    // Below 260 + 360 + 320 = 940 plus two dividers the side panes keep their least widths and
    // this one gives way, down to 0.
    const int mainWidth = std::max(0, mainRight - mainLeft);
    if (wished.showsAgent) {
        m_agentDivider->setGeometry(mainRight, 0, divider, rowHeight);
        m_agentPlace->setGeometry(mainRight + divider, 0, agent, rowHeight);
    }

    m_terminalDivider->setVisible(showsTerminal);
    m_terminalPanel->setVisible(showsTerminal);
    m_terminalPanel->setCheckout(showsTerminal ? m_workspace.checkout() : std::nullopt);
    int mainHeight = rowHeight;
    if (showsTerminal) {
        const int terminal = int(std::lround(terminalHeight(layout.size(Size::terminalHeight), height())));
        mainHeight = std::max(0, rowHeight - terminal - divider);
        m_terminalDivider->setGeometry(mainLeft, mainHeight, mainWidth, divider);
        // The height is counted back from mainHeight, not taken from the terminal's own. When the
        // main pane is already at 0, the terminals shrink instead of running over the bar.
        m_terminalPanel->setGeometry(mainLeft, mainHeight + divider, mainWidth, rowHeight - mainHeight - divider);
    }
    m_main->setGeometry(mainLeft, 0, mainWidth, mainHeight);

    m_barRule->setGeometry(0, barTop - 1, total, 1);
    m_bar->setGeometry(0, barTop, total, PanelBar::barHeight);
    // Each width includes the pane's divider, so it marks where the main pane begins or ends; a
    // hidden pane gives none.
    m_bar->setWidths(wished.showsBrowser ? std::optional(sidebar + divider) : std::nullopt,
                     wished.showsAgent ? std::optional(agent + divider) : std::nullopt);
    m_topRule->setGeometry(0, 0, total, 1);
    // The rule shares its pixel row with the panes and dividers, and siblings made later would
    // otherwise cover it.
    m_topRule->raise();
    if (keysLeave)
        CodeBodyChoice::focusEditor(m_workspace);
}

// At most one overlay is up: a new panel takes the place of the old one. Its geometry is set here
// because relayout() reaches it only at the next layout pass.
void CodeView::showOverlay(FinderShell* panel)
{
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    m_overlay = panel;
    panel->setGeometry(rect());
    // A replaced panel may still report that it closed, so m_overlay is cleared only if it is this
    // panel. The slot runs inside the panel's own signal, hence deleteLater() and not delete.
    connect(panel, &FinderShell::closed, this, [this, panel] {
        if (m_overlay == panel)
            m_overlay = nullptr;
        panel->hide();
        panel->deleteLater();
    });
    panel->show();
    panel->raise();
}

void CodeView::showQuickOpen()
{
    auto* panel = new QuickOpenPanel(m_workspace, this);
    panel->setObjectName(QStringLiteral("quickOpen"));
    showOverlay(panel);
    panel->field().setFocus();
}

// With no tab selected it returns before touching the overlay, so a quick-open panel that is up
// stays up.
void CodeView::showGoToLine()
{
    // Only a file shown in a tab has lines to go to.
    if (!m_workspace.openTabs().selectedTab())
        return;
    auto* panel = new GoToLinePanel(m_workspace, this);
    panel->setObjectName(QStringLiteral("goToLine"));
    showOverlay(panel);
    panel->field().setFocus();
}

// A drop of a folder, a file and a web link yields just the folder, as an absolute path.
QStringList CodeView::droppedFolders(const QMimeData& data)
{
    QStringList folders;
    for (const QUrl& url : data.urls()) {
        const QFileInfo item(url.toLocalFile());
        if (url.isLocalFile() && item.isDir())
            folders.append(item.absoluteFilePath());
    }
    return folders;
}

void CodeView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.bg);
}

// No Qt layout manages the children, so each resize has to place them again.
void CodeView::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    relayout();
}

void CodeView::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a window being minimised or
    // restored. They leave the upkeep running; only a show or hide made within the app starts or
    // stops it.
    if (!event->spontaneous())
        m_upkeep.appeared();
}

void CodeView::hideEvent(QHideEvent* event)
{
    KitWidget::hideEvent(event);
    if (!event->spontaneous())
        m_upkeep.disappeared();
}

void CodeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URLs are let in at this point; whether a folder is among them is settled at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CodeView::dropEvent(QDropEvent* event)
{
    const QStringList folders = droppedFolders(*event->mimeData());
    // A drop without a folder is refused as a whole, while in a mixed one the folders are linked
    // and the rest is skipped.
    if (folders.isEmpty()) {
        event->ignore();
        return;
    }
    for (const QString& folder : folders)
        m_workspace.repositories().addRepository(folder);
    event->acceptProposedAction();
}

#include "moc_code_view.cpp"
