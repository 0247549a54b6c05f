#include "codeview/code_sidebar.h"

#include "code/workspace/code_layout.h"
#include "code/workspace/code_workspace.h"
#include "codeview/base_menu.h"
#include "codeview/file_tree_list.h"
#include "codeview/log_panel.h"
#include "codeview/pull_requests_panel.h"
#include "codeview/git_panel.h"
#include "codeview/sidebar_tabs.h"
#include "editor/search/search_panel.h"
#include "git/working_tree_scanner.h"
#include "model/project.h"
#include "platform/store/model_context.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"
#include "ui/segment_track.h"
#include "ui/styled_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using Mode = CodeWorkspace::SidebarMode;
using Scope = CodeWorkspace::TreeScope;

constexpr double sidebarEmptyPadding = 24;


} // namespace

CodeSidebar::CodeSidebar(CodeWorkspace& workspace, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_tabs(new SidebarTabs(workspace)), m_scopeBar(new QWidget),
      m_scopeRule(new Hairline(Qt::Horizontal)), m_scopeTrack(new SegmentTrack), m_baseMenu(new BaseMenu(workspace)),
      m_panels(new QStackedLayout), m_filesPage(new QWidget), m_scroll(new QuietScroll),
      m_list(new FileTreeList(workspace)),
      m_empty(new StyledLabel(QString(), GSFont::bodyCompact, StyledLabel::role(&Palette::dim))),
      m_note(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::ink3))),
      m_search(new SearchPanel(workspace, workspace.search())), m_git(new GitPanel(workspace)),
      m_pulls(new PullRequestsPanel(workspace)), m_log(new LogPanel(workspace)), m_searchFocus(workspace.searchFocus()),
      m_shownScope(workspace.treeScope())
{
    setObjectName(QStringLiteral("codeSidebar"));

    auto* scopeRow = new QHBoxLayout(m_scopeBar);
    scopeRow->setContentsMargins(16, 12, 16, 12);
    scopeRow->addStretch(1);
    scopeRow->addWidget(m_scopeTrack);
    scopeRow->addStretch(1);
    scopeRow->addWidget(m_baseMenu);
    m_scopeTrack->setAccessibleName(QStringLiteral("Files shown"));
    connect(m_scopeTrack, &SegmentTrack::segmentClicked, this,
            [this](int index) { m_workspace.setTreeScope(index == 1 ? Scope::all : Scope::changed); });

    m_scroll->setContent(m_list);
    m_scroll->setThumbWidth(6);
    m_scroll->installEventFilter(this);
    m_empty->setParent(m_scroll);
    m_empty->setWrapping(0);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_note->setWrapping(0);
    auto* files = new QVBoxLayout(m_filesPage);
    files->setContentsMargins(0, 0, 0, 0);
    files->setSpacing(0);
    files->addWidget(m_scroll, 1);
    auto* noteRow = new QVBoxLayout;
    noteRow->setContentsMargins(12, 12, 12, 12);
    noteRow->addWidget(m_note);
    files->addLayout(noteRow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(m_scopeBar);
    column->addWidget(m_scopeRule);
    column->addLayout(m_panels, 1);
    // The pages join the stack once it stands in this widget: a stack with no
    // widget shows its first page as a window of its own, which takes the
    // window's activation as it comes and goes.
    m_panels->addWidget(m_filesPage);
    m_panels->addWidget(m_search);
    m_panels->addWidget(m_git);
    m_panels->addWidget(m_pulls);
    m_panels->addWidget(m_log);

    const auto refresh = [this] { refreshFiles(); };
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, refresh);
    connect(&m_workspace, &CodeWorkspace::foldersChanged, this, refresh);
    connect(&m_workspace, &CodeWorkspace::namingChanged, this, refresh);
    // The layout changes at every step of a divider's drag; only a new scope
    // asks for new rows.
    connect(&m_workspace.layout(), &CodeLayout::changed, this, [this] {
        if (std::exchange(m_shownScope, m_workspace.treeScope()) != m_workspace.treeScope())
            refreshFiles();
    });
    connect(&m_workspace, &CodeWorkspace::problemChanged, this, refresh);
    connect(&m_workspace, &CodeWorkspace::checkoutsChanged, this, refresh);
    // What only changes how rows look needs a paint, not new rows.
    const auto repaint = [this] { m_list->update(); };
    connect(&m_workspace, &CodeWorkspace::seenChanged, m_list, repaint);
    connect(&m_workspace.openTabs(), &OpenTabs::selectedPathChanged, m_list, repaint);
    connect(&m_workspace.openTabs(), &OpenTabs::changed, m_list, [this] {
        for (OpenFile* tab : m_workspace.openTabs().tabs())
            connect(tab, &OpenFile::changed, m_list, qOverload<>(&QWidget::update), Qt::UniqueConnection);
        m_list->update();
    });
    connect(&m_workspace, &CodeWorkspace::sidebarChanged, this, &CodeSidebar::followMode);
    m_stale = true;
    freshen();
    followMode();
}

void CodeSidebar::setProject(Project* project)
{
    m_project = project;
    m_pulls->setProject(project);
    const auto count = [this] { m_tabs->setPullCount(m_project ? int(m_project->livePullRequests().size()) : 0); };
    count();
    // The tab's count follows every sync of the cached requests.
    disconnect(m_pullCountWatch);
    if (ModelContext* context = project ? project->modelContext() : nullptr)
        m_pullCountWatch = connect(context, &ModelContext::changed, this, count);
}

SegmentTrack& CodeSidebar::scopeTrack()
{
    freshen();
    return *m_scopeTrack;
}

FileTreeList& CodeSidebar::list()
{
    freshen();
    return *m_list;
}

StyledLabel& CodeSidebar::truncationNote()
{
    freshen();
    return *m_note;
}

QString CodeSidebar::emptyText()
{
    const std::optional<TreeScan>& scan = m_workspace.checkoutScan().scan();
    if (!scan)
        return !m_workspace.problem() && m_workspace.checkout() ? QStringLiteral("Reading…") : QString();
    if (!m_list->rows().isEmpty())
        return {};
    return scan->files.isEmpty() ? QStringLiteral("No files.")
                                 : QStringLiteral("Nothing has changed since the ") + scan->baseLabel + u'.';
}

void CodeSidebar::refreshFiles()
{
    if (!m_stale)
        QMetaObject::invokeMethod(this, &CodeSidebar::freshen, Qt::QueuedConnection);
    m_stale = true;
    m_list->refresh();
}

void CodeSidebar::freshen()
{
    if (!std::exchange(m_stale, false))
        return;
    m_list->freshen();
    const std::optional<TreeScan>& scan = m_workspace.checkoutScan().scan();
    const int changed = int(m_workspace.checkoutScan().changedFiles().size());
    // A scan cut short counts only the changes among the files it read, fewer
    // than git's status (the git tab's badge) may list: the count says there
    // may be more, and the note under the list says why.
    const bool cut = scan && scan->truncated;
    m_scopeTrack->setSegments({{QStringLiteral("CHANGED"), cut           ? std::optional(QString::number(changed) + u'+')
                                                           : changed > 0 ? std::optional(QString::number(changed))
                                                                         : std::nullopt},
                               {QStringLiteral("ALL"), std::nullopt}});
    m_scopeTrack->setSelectedIndex(m_workspace.treeScope() == Scope::all ? 1 : 0);
    m_empty->setText(emptyText());
    m_empty->setVisible(!m_empty->text().isEmpty());
    placeEmpty();
    m_note->setText(QStringLiteral("Only the first ") + QLocale().toString(WorkingTreeScanner::fileLimit) +
                    QStringLiteral(" files were read."));
    m_note->setVisible(cut);
}

void CodeSidebar::showGitList()
{
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsBrowser);
    m_workspace.setSidebarMode(Mode::git);
    m_git->takeKeyboard();
}

void CodeSidebar::followMode()
{
    const Mode mode = m_workspace.sidebarMode();
    m_scopeBar->setVisible(mode == Mode::files);
    m_scopeRule->setVisible(mode == Mode::files);
    switch (mode) {
    case Mode::files:
        m_panels->setCurrentWidget(m_filesPage);
        break;
    case Mode::search:
        m_panels->setCurrentWidget(m_search);
        break;
    case Mode::git:
        m_panels->setCurrentWidget(m_git);
        break;
    case Mode::pulls:
        m_panels->setCurrentWidget(m_pulls);
        break;
    case Mode::log:
        m_panels->setCurrentWidget(m_log);
        break;
    }
    if (m_workspace.searchFocus() != m_searchFocus) {
        m_searchFocus = m_workspace.searchFocus();
        m_search->queryField().setFocus(Qt::OtherFocusReason);
    }
}

void CodeSidebar::placeEmpty()
{
    // Centred over the list, its lines wrapped within the padding.
    const int width = std::max(0, int(m_scroll->width() - 2 * sidebarEmptyPadding));
    const int height = std::min(m_empty->heightForWidth(width), m_scroll->height());
    m_empty->setGeometry((m_scroll->width() - width) / 2, (m_scroll->height() - height) / 2, width, height);
    m_empty->raise();
}

bool CodeSidebar::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    // The empty text's lines follow the text scale.
    if (event->type() == LookScope::changeEventType())
        placeEmpty();
    return handled;
}

bool CodeSidebar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize)
        placeEmpty();
    return KitWidget::eventFilter(watched, event);
}

void CodeSidebar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.panel);
}

#include "moc_code_sidebar.cpp"
