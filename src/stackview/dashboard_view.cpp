/*
 * Builds the tabs, header, body and overlay of the stack section and keeps them in step with the
 * caches, the shared app state and the dashboard's own state. showTab makes the current tab from
 * nothing, while refreshHeader and refreshBody bring an existing one up to date. A cache change
 * drops the stored read and starts a timer, whose timeout runs the refreshes once control is back
 * in the event loop. A change of the dashboard state updates only the header and the overlay, so a
 * handler that alters what the body shows calls refreshBody or starts the timer itself. Pointers
 * into the tab are null where the tab lacks that part, and the refreshes return early on that.
 */
#include "stackview/dashboard_view.h"

#include "account/project_placement.h"
#include "account/supabase_auth.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_by_repo.h"
#include "model/project.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/counted_text.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "stack/packages_note.h"
#include "stackview/add_package.h"
#include "stackview/expanded_package.h"
#include "stackview/expanded_service.h"
#include "stackview/package_group_list.h"
#include "stackview/scan_modal.h"
#include "stackview/signed_out_stack.h"
#include "stackview/stack_empty_state.h"
#include "stackview/tavrin_projects_view.h"
#include "stackview/tavrin_services_view.h"
#include "stackview/tavrin_tabs.h"
#include "stackview/tool_button.h"
#include "ui/accent_button.h"
#include "ui/hairline.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

namespace {

const GSFont dashboardCountStyle = GSFont::bodyCompact;
const GSFont dashboardNoteStyle = GSFont::small;
// An empty tab's title while the account is being read.
const QString readingTitle = QStringLiteral("Reading Tavrin\u2026");

// The free icon set has neither of the two filter glyphs the design names: a
// list stands for everything shown, a funnel for a narrowed list.
QString dashboardFilterGlyph(PackageFilter filter)
{
    return filter == PackageFilter::all ? QStringLiteral("\uF03A") : QStringLiteral("\uF0B0");
}

QString dashboardFilterHelp(PackageFilter filter)
{
    switch (filter) {
    case PackageFilter::all:
        return QStringLiteral("Showing everything watched");
    case PackageFilter::outdated:
        return QStringLiteral("Showing only what is behind");
    case PackageFilter::ready:
        return QStringLiteral("Showing only what is behind and clear to take");
    }
    // The switch has no default, so a compiler can warn when an enumerator is added and not
    // handled; this return serves a value outside the enumerators.
    return {};
}

} // namespace

// The dashboard state is built from m_services, not from the parameter, which has been moved from
// by then. This works because m_services is declared before m_dashboard in the class; keep that
// order.
DashboardView::DashboardView(AppState& state, ModelContext& context, Services services, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_services(std::move(services)),
      m_dashboard(m_services.account, context, state.wide(), state.wide().defaults())
{
    setObjectName(QStringLiteral("dashboardView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 14, 0, 0);
    outer->setSpacing(0);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 14);
    tabRow->addStretch(1);
    tabRow->addWidget(new TavrinTabs(state, this));
    tabRow->addStretch(1);
    outer->addLayout(tabRow);
    // Holds one widget, the current tab, which showTab replaces. The tab strip sits outside it and
    // so survives every change of tab.
    m_tabArea = new QVBoxLayout;
    m_tabArea->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_tabArea, 1);

    // With an interval of zero the timeout comes once the pending events are handled, and starting
    // a running timer only restarts it. Ten cache changes in one handler therefore cost one
    // rebuild.
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, [this] {
        // The projects view follows the caches itself; the tab is made again
        // only when what it holds changes.
        if (m_state.place().tavrinTab() == TavrinTab::projects && projectsBody() != m_shownProjectsBody)
            return showTab();
        // Both may run on any tab: the header refresh stops where there is no count label, the
        // body refresh where there is no packages column.
        refreshHeader();
        refreshBody();
    });
    connect(&state.place(), &BenchPlace::tavrinTabChanged, this, &DashboardView::showTab);
    // The stored read is dropped at once and not in the timeout, so a header refresh or a filter
    // click that comes in between reads the caches afresh instead of showing old groups.
    connect(&context, &ModelContext::changed, this, [this] {
        m_stack.reset();
        m_rebuild.start();
    });
    // The note feeds the header and the reading flag picks the empty state's title. Neither is
    // part of the stored read, so that is kept; other fields change nothing here.
    connect(&state.wide(), &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::packagesNote || field == AppWide::Field::isReadingPackages)
            m_rebuild.start();
    });
    if (m_services.account.auth)
        connect(m_services.account.auth, &SupabaseAuth::phaseChanged, this, [this] {
            // The projects tab is the projects view or the way to sign in.
            if (m_state.place().tavrinTab() == TavrinTab::projects)
                showTab();
            else
                m_rebuild.start();
        });
    // The body is left alone here, as opening a sheet need not touch the groups. The filter and
    // remove tools refresh it themselves.
    connect(&m_dashboard, &DashboardState::changed, this, [this] {
        refreshHeader();
        showOverlay();
    });
    showTab();
}

// Null when the current tab has no such button, which refreshHeader relies on to skip the tools
// that only the packages tab makes.
ToolButton* DashboardView::toolButton(const QString& name) const
{
    for (ToolButton* tool : m_tools)
        if (tool->objectName() == name)
            return tool;
    return nullptr;
}

// The old tab is deleted with all its children, so each pointer into it is cleared before anything
// can read it. The overlay is a child of this view and not of the tab, and lives on. The first
// call deletes a null pointer, which does nothing.
void DashboardView::showTab()
{
    delete m_tab;
    m_groups = nullptr;
    m_body = nullptr;
    m_packagesColumn = nullptr;
    m_tools.clear();
    m_count = nullptr;
    m_note = nullptr;
    m_tab = new QWidget(this);
    auto* column = new QVBoxLayout(m_tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    switch (m_state.place().tavrinTab()) {
    case TavrinTab::projects:
        column->addWidget(makeHeader());
        column->addWidget(new Hairline(Qt::Horizontal, m_tab));
        // Kept so that the timeout can tell whether the tab must be made again. Going from reading
        // to cards does so; a cache change that leaves cards as cards keeps the view in place.
        m_shownProjectsBody = projectsBody();
        column->addWidget(makeProjectsBody(*m_shownProjectsBody), 1);
        break;
    case TavrinTab::packages:
        column->addWidget(makeHeader());
        column->addWidget(new Hairline(Qt::Horizontal, m_tab));
        // Has to be set before refreshBody, which takes a null column to mean that another tab
        // shows and returns.
        m_packagesColumn = column;
        refreshBody();
        break;
    case TavrinTab::services:
        column->addWidget(makeServicesTab(), 1);
        break;
    }
    m_tabArea->addWidget(m_tab);
    // makeHeader leaves the labels and some of the buttons blank, so this must follow it. On the
    // services tab it returns at once.
    refreshHeader();
    showOverlay();
}

DashboardView::ProjectsBody DashboardView::projectsBody() const
{
    // Signed out, the tab keeps the cards the caches still hold.
    if (!TavrinProjectsView::cards(m_context).isEmpty())
        return ProjectsBody::cards;
    if (!signedIn())
        return ProjectsBody::signedOut;
    // Reached only without cards, so a read that runs while cards exist leaves them up instead of
    // replacing them with the reading title.
    return m_state.wide().isReadingPackages() ? ProjectsBody::reading : ProjectsBody::empty;
}

// Reading and empty share one widget and differ only in its title. The new widget belongs to
// m_tab, which must already be the new tab.
QWidget* DashboardView::makeProjectsBody(ProjectsBody body)
{
    switch (body) {
    case ProjectsBody::signedOut:
        return signedOut();
    case ProjectsBody::reading:
    case ProjectsBody::empty:
        return StackEmptyState{.name = QStringLiteral("projectsEmpty"),
                               .title = body == ProjectsBody::reading ? readingTitle
                                                                      : QStringLiteral("No projects in Tavrin yet."),
                               .note = QStringLiteral("A project shows here for each repository Tavrin scans, with "
                                                      "its packages lined up against the bench."),
                               .action = QStringLiteral("Choose repositories to scan"),
                               .actionName = QStringLiteral("scanFirst")}
            .make([this] { m_dashboard.setConfiguring(true); }, m_tab);
    case ProjectsBody::cards:
        break;
    }
    return new TavrinProjectsView(m_state, m_context, m_services.account, m_services.openLink,
                                  [this] { m_dashboard.setConfiguring(true); }, m_tab);
}

// False without a session as well as in every phase other than signed in, so callers need not test
// the session first.
bool DashboardView::signedIn() const
{
    return m_services.account.auth &&
           m_services.account.auth->phase().kind == SupabaseAuth::Phase::Kind::signedIn;
}

QWidget* DashboardView::signedOut()
{
    if (m_services.account.auth)
        return new SignedOutStack(*m_services.account.auth, m_services.openSettings, m_tab);
    // A window lent no session has nothing to sign in to.
    auto* label = new StyledLabel(QStringLiteral("This window has no account session."), dashboardNoteStyle,
                                  StyledLabel::role(&Palette::dim), m_tab);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* DashboardView::makeServicesTab()
{
    // The services screen writes through the session.
    if (!m_services.account.auth)
        return signedOut();
    // The hook is called after this method has returned, so it holds copies of the account and the
    // opener. The caches are captured through a local reference, which binds to the caches
    // themselves and not to the local name.
    const AccountEnvironment account = m_services.account;
    const AddressOpener::Launch openLink = m_services.openLink;
    ModelContext& context = m_context;
    TavrinServicesView::Hooks hooks{
        .openSettings = m_services.openSettings,
        .platformOverlay = [account, openLink, &context](const ServiceSnapshot& platform,
                                                         const std::optional<ServiceState>& state,
                                                         std::function<void()> onDismiss, QWidget* parent) -> QWidget* {
            return new ExpandedService(account, context, openLink, platform.id, state, std::move(onDismiss), parent);
        }};
    return new TavrinServicesView(m_state, m_context, m_services.account, std::move(hooks), std::nullopt, m_tab);
}

// Makes five tools on the packages tab and two on the projects tab, in screen order. Texts that
// depend on state are left empty for refreshHeader.
QWidget* DashboardView::makeHeader()
{
    auto* header = new QWidget(m_tab);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(30, 0, 30, 14);
    row->setSpacing(14);
    m_count = new StyledLabel(QString(), dashboardCountStyle, StyledLabel::role(&Palette::ink2), header);
    m_count->setObjectName(QStringLiteral("dashboardCount"));
    row->addWidget(m_count);
    m_note = new StyledLabel(QString(), dashboardNoteStyle, StyledLabel::role(&Palette::dim), header);
    m_note->setObjectName(QStringLiteral("dashboardNote"));
    m_note->setElide(Qt::ElideRight);
    // Ignored takes the text's width out of the layout's reckoning, so a long note is elided
    // instead of pushing the tools out or widening the window.
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_note, 1);
    // Keeps the tool buttons at the trailing end while no note shows.
    row->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The object name given here is the key by which toolButton finds the button again; a name
    // changed in one place only leaves the button without its refresh.
    const auto tool = [&](const QString& name, const QString& glyph, const QString& help, auto action) {
        auto* button = new ToolButton(glyph, help, header);
        button->setObjectName(name);
        connect(button, &KitButton::clicked, this, action);
        row->addWidget(button);
        m_tools.append(button);
    };
    if (m_state.place().tavrinTab() == TavrinTab::packages) {
        tool(QStringLiteral("watchTool"), QStringLiteral("\uF067"), QStringLiteral("Watch another package"),
             [this] { m_dashboard.setAdding(!m_dashboard.adding()); });
        // Glyph and help follow the filter and come from refreshHeader. The body is refreshed here
        // because the state's changed signal reaches only the header and the overlay.
        tool(QStringLiteral("filterTool"), QString(), QString(), [this] {
            m_dashboard.cycleFilter();
            refreshBody();
        });
        tool(QStringLiteral("removeTool"), QString(), QString(), [this] {
            m_dashboard.toggleEditing();
            refreshBody();
        });
    }
    tool(QStringLiteral("refreshTool"), QStringLiteral("\uF01E"), QString(), [this] { m_dashboard.refreshStatus(); });
    tool(QStringLiteral("configureTool"), QStringLiteral("\uF1DE"), QStringLiteral("Configure repository scan"),
         [this] { m_dashboard.setConfiguring(true); });
    return header;
}

void DashboardView::refreshHeader()
{
    if (!m_count)
        return;
    // Each tab counts what it shows; the read's note of no package belongs to
    // the packages tab.
    const bool projects = m_state.place().tavrinTab() == TavrinTab::projects;
    m_count->setText(projects ? countedText(TavrinProjectsView::cards(m_context).size(), u"project", u"projects")
                              : readStack().countLine);
    std::optional<QString> note = m_state.wide().packagesNote();
    if (projects && note == nothingWatchedNote())
        note.reset();
    m_note->setText(note.value_or(QString()));
    m_note->setToolTip(note.value_or(QString()));
    m_note->setVisible(note.has_value());
    if (ToolButton* watch = toolButton(QStringLiteral("watchTool")))
        watch->setActive(m_dashboard.adding());
    if (ToolButton* filter = toolButton(QStringLiteral("filterTool"))) {
        filter->setGlyph(dashboardFilterGlyph(m_dashboard.filter()));
        filter->setHelp(dashboardFilterHelp(m_dashboard.filter()));
        // Lit whenever the list is narrowed. The filter starts at outdated, so the button is lit
        // when the view opens.
        filter->setActive(m_dashboard.filter() != PackageFilter::all);
    }
    if (ToolButton* remove = toolButton(QStringLiteral("removeTool"))) {
        remove->setGlyph(m_dashboard.editing() ? QStringLiteral("\uF00C") : QStringLiteral("\uF304"));
        remove->setHelp(m_dashboard.editing() ? QStringLiteral("Done removing") : QStringLiteral("Remove packages"));
        remove->setActive(m_dashboard.editing());
    }
    if (ToolButton* refresh = toolButton(QStringLiteral("refreshTool"))) {
        refresh->setHelp(m_dashboard.scanning() ? QStringLiteral("Scanning\u2026") : QStringLiteral("Refresh status"));
        refresh->setSpinning(m_dashboard.scanning());
        // Disabled during a scan, so a second click can't ask for another refresh while the first
        // still runs.
        refresh->setEnabled(!m_dashboard.scanning());
    }
    if (ToolButton* configure = toolButton(QStringLiteral("configureTool")))
        configure->setActive(m_dashboard.configuring());
}

// Keeps the group list across refreshes and hands it new data, so the widget is made again only
// after an empty state has taken its place. The empty state is made anew on each refresh.
void DashboardView::refreshBody()
{
    if (!m_packagesColumn)
        return;
    const Stack& stack = readStack();
    const PackageTile::Editing editing = m_dashboard.editing() ? PackageTile::Editing::on : PackageTile::Editing::off;
    if (PackageGroup::keepsAny(stack.groups, m_dashboard.filter())) {
        if (!m_groups) {
            // Without a group list the body is either null or an empty state, so nothing still in
            // use is deleted.
            delete m_body;
            // The removed callback holds the shared app state and not this view, so it doesn't
            // need the view to be alive when a removal ends.
            m_groups = new PackageGroupList(
                m_services.account,
                {.toggleFold = [this](const QString& id) { fold(id); },
                 .putOnBench =
                     [this](const PackageGroup::Adoptable& adoptable) {
                         ProjectPlacement::putOnBench(adoptable.name, adoptable.repo, m_context, m_state.wide());
                     },
                 .open = [this](const QUuid& id) { m_dashboard.setOpenedID(id); },
                 .removed = [wide = &m_state.wide()] { wide->askForPackageRead(); }},
                m_tab);
            m_body = m_groups;
            m_packagesColumn->addWidget(m_groups, 1);
        }
        // The groups go over whole, with the filter beside them, which is why a change of filter
        // needs no new read of the caches.
        m_groups->showGroups(stack.groups, m_dashboard.filter(), m_dashboard.collapsed(), editing);
        return;
    }
    // The body may be the group list itself, as both pointers then name one widget. Deleting it
    // leaves m_groups dangling, so that is cleared straight after.
    delete m_body;
    m_groups = nullptr;
    // The way to sign in shows only when nothing is watched. Signed out with five packages still
    // in the caches and none kept by the filter, the tab shows the ordinary empty state.
    m_body = !signedIn() && stack.watched == 0
                 ? signedOut()
                 : makeEmptyState(stack.watched);
    m_packagesColumn->addWidget(m_body, 1);
}

// Reads the caches on the first call after they change and answers from the stored copy until
// then. A fetch without a result counts as an empty list. The reference points into m_stack, so
// don't hold it across anything that may change the caches.
const DashboardView::Stack& DashboardView::readStack()
{
    if (!m_stack) {
        const QList<TavrinPackage*> live = m_dashboard.livePackages();
        const QList<Project*> projects = m_context.fetch<Project>().value_or(QList<Project*>{});
        m_stack = Stack{
            .groups = PackageGroup::build(m_context.fetch<TavrinProjectRef>().value_or(QList<TavrinProjectRef*>{}), live,
                                          m_context.fetch<TavrinAnalysis>().value_or(QList<TavrinAnalysis*>{}),
                                          BenchByRepo(projects)),
            .watched = live.size(),
            .countLine = DashboardState::countLine(live)};
    }
    return *m_stack;
}

QWidget* DashboardView::makeEmptyState(qsizetype watched)
{
    // A read under way outranks the count. Otherwise, 12 watched with none kept gives "Nothing
    // behind.", and 0 watched gives "Nothing watched in Tavrin."
    const QString title = m_state.wide().isReadingPackages() ? readingTitle
                          : watched > 0                      ? QStringLiteral("Nothing behind.")
                                                             : QStringLiteral("Nothing watched in Tavrin.");
    return StackEmptyState{.name = QStringLiteral("dashboardEmpty"),
                           .title = title,
                           .note = QStringLiteral("Tavrin watches the dependencies; this reads what it found and lines "
                                                  "it up against the bench."),
                           .action = QStringLiteral("Watch a package"),
                           .actionName = QStringLiteral("watchPackage")}
        .make([this] { m_dashboard.setAdding(true); }, m_tab);
}

void DashboardView::fold(const QString& groupID)
{
    const bool folded = m_dashboard.toggleFold(groupID);
    // Comes before the scroll, so that the list already shows the group folded when its position
    // is sought. Unfolding doesn't scroll.
    refreshBody();
    if (folded && m_groups)
        m_groups->scrollToGroup(groupID);
}

void DashboardView::showOverlay()
{
    const DashboardState::Overlay wanted = m_dashboard.overlay();
    // Nothing to do when the wanted kind is already up. The pointer clears itself when its widget
    // is destroyed, so an overlay that has gone while still wanted is made again.
    if (wanted == m_shownOverlay && (m_overlay || wanted == DashboardState::Overlay::none))
        return;
    // The overlay may be the one asking to go, from its own click.
    if (m_overlay) {
        // Hidden at once because the deletion waits for the event loop; otherwise the old overlay
        // would stay in sight beside the new one.
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    m_shownOverlay = wanted;
    switch (wanted) {
    case DashboardState::Overlay::none:
        return;
    case DashboardState::Overlay::scan:
        // The callback only clears the flag. The overlay is taken down here, when the state's
        // changed signal leads back to this method; the package detail works the same way.
        m_overlay = new ScanModal(m_services.account, m_context, m_state.wide(),
                                  [this] { m_dashboard.setConfiguring(false); }, this);
        break;
    case DashboardState::Overlay::package:
        // The id is read without a test, so the package overlay may be wanted only while an id is
        // set.
        m_overlay = new ExpandedPackage(m_services.account, m_context, m_services.openLink, *m_dashboard.openedID(),
                                        [this] { m_dashboard.setOpenedID(std::nullopt); }, this);
        break;
    case DashboardState::Overlay::adding:
        // The add outlives the sheet, and may end after this view is gone.
        m_overlay = new AddPackage(
            m_services.account, m_services.search,
            [view = QPointer(this)] {
                if (view)
                    view->m_dashboard.setAdding(false);
            },
            [view = QPointer(this)] {
                if (!view)
                    return;
                // Opening the filter doesn't redraw the groups, so the timer is started as well.
                view->m_dashboard.showAdded();
                view->m_rebuild.start();
            },
            this);
        break;
    }
    // The overlay is in no layout. It gets the view's full size here and again in resizeEvent, and
    // is raised above the tab, its sibling.
    m_overlay->setGeometry(rect());
    m_overlay->show();
    m_overlay->raise();
}

void DashboardView::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

#include "moc_dashboard_view.cpp"
