/*
 * Lays out the two headers of a bench window and keeps them in step with its state. The
 * constructor builds the widgets once; after that refresh() shows, hides and relabels them, and
 * has to run again whenever the state changes. Clicks on the section switch, the view toggle and
 * the buttons change the state, and the header follows at the next refresh. The project list last
 * given to refresh() is kept, because the click handlers look projects up in it by id.
 */
#include "bench/root_header.h"

#include "agents/agents_at_work.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "bench/section_choice.h"
#include "board/board_type_filter.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "ui/accent_button.h"
#include "ui/outline_button.h"
#include "ui/pinned_row.h"
#include "ui/section_toggle.h"
#include "ui/segment_track.h"
#include "ui/wordmark.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr double buttonHorizontalPadding = 16;
constexpr double buttonVerticalPadding = 10;
constexpr double buttonRadius = 6;

// A segment's index is its position in these arrays, both when labels are set and when a click is
// read back, so changing the order here changes both together.
constexpr BenchSection sectionOrder[] = {BenchSection::planning, BenchSection::code, BenchSection::dashboard};
constexpr BenchView viewOrder[] = {BenchView::board, BenchView::list, BenchView::week};

// "Merge Requests" for a GitLab repository, "Pull Requests" for any other.
QString requestsTitle(const RemoteSource& remote)
{
    return remote.providerRaw() == rawText(Provider::gitlab) ? QStringLiteral("Merge Requests")
                                                             : QStringLiteral("Pull Requests");
}

} // namespace

// Most widgets are made without a parent and get one when a layout takes them in. `m_codeRow` is
// built on `m_codeHeader`, so that member must stay declared before it.
RootHeader::RootHeader(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_sections(new SectionToggle), m_filter(new BoardTypeFilter(state)),
      m_views(new SegmentTrack), m_requests(new OutlineButton(QString(), GSFont::button, buttonHorizontalPadding,
                                                              buttonVerticalPadding, buttonRadius)),
      m_newItem(
          new AccentButton(QString(), GSFont::button, buttonHorizontalPadding, buttonVerticalPadding, buttonRadius)),
      m_planningHeader(new QWidget), m_codeHeader(new QWidget), m_codeRow(new PinnedRow(std::nullopt, 20, m_codeHeader))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(30, 0, 30, 2);
    top->addStretch(1);
    top->addWidget(m_sections);
    top->addStretch(1);
    column->addLayout(top);

    QStringList labels;
    for (BenchSection section : sectionOrder)
        labels.append(label(section));
    m_sections->setLabels(labels);
    m_sections->setObjectName(QStringLiteral("sectionToggle"));
    connect(m_sections, &SectionToggle::segmentClicked, this, &RootHeader::chooseSection);
    // Code is marked while an agent anywhere needs the user.
    AgentsAtWork& agents = state.wide().agents();
    // The index is worked out from `sectionOrder`: code stands second, so segment 1 is marked. An
    // empty list takes the mark away.
    const auto mark = [this, &agents] {
        const qsizetype code = std::ranges::find(sectionOrder, BenchSection::code) - sectionOrder;
        m_sections->setMarkedIndexes(agents.needsYou().isEmpty() ? QList<int>{} : QList<int>{int(code)});
    };
    connect(&agents, &AgentsAtWork::changed, this, mark);
    // The signal tells only of later changes, so agents already waiting when the window opens are
    // marked here.
    mark();

    QList<SegmentTrack::Segment> views;
    for (BenchView view : viewOrder)
        views.append({.label = rawText(view).toUpper(), .badge = std::nullopt});
    m_views->setSegments(views);
    m_views->setObjectName(QStringLiteral("viewToggle"));
    connect(m_views, &SegmentTrack::segmentClicked, this,
            [this](int index) { m_state.place().setBenchView(viewOrder[index]); });

    m_requests->setObjectName(QStringLiteral("requestsButton"));
    // The project is looked up at the click, in the list of the last refresh; if it is no longer
    // there, nothing opens.
    connect(m_requests, &OutlineButton::clicked, this, [this] {
        if (Project* project = SectionChoice::projectFor(m_state.place().openProjectID(), m_projects))
            m_state.openChanges(*project);
    });
    m_newItem->setObjectName(QStringLiteral("newItemButton"));
    connect(m_newItem, &AccentButton::clicked, this, [this] { m_state.startNew(); });

    auto* header = new QHBoxLayout(m_planningHeader);
    header->setContentsMargins(30, 14, 30, 20);
    header->setSpacing(16);
    header->addWidget(new Wordmark);
    header->addSpacing(20);
    header->addStretch(1);
    header->addWidget(m_filter);
    header->addWidget(m_views);
    header->addWidget(m_requests);
    header->addWidget(m_newItem);
    column->addWidget(m_planningHeader);

    // The same margins as the planning header's, so the wordmark keeps its place when one header
    // replaces the other.
    m_codeRow->setContentsMargins(header->contentsMargins());
    m_codeRow->addWidget(new Wordmark);
    column->addWidget(m_codeHeader);
    m_codeHeader->hide();
    // The picker's place follows the section switch's trailing edge.
    m_sections->installEventFilter(this);
    // The picker's position is worked out from the geometry of both widgets, so a move or resize
    // of either has to pin it again.
    m_codeHeader->installEventFilter(this);
}

void RootHeader::setLocationPicker(QWidget* picker)
{
    m_codeRow->addWidget(picker);
}

void RootHeader::setCodeHeaderShown(bool shown)
{
    m_planningHeader->setVisible(!shown);
    m_codeHeader->setVisible(shown);
}

// Only watches: the base class's answer is returned, so the event still reaches the widget it was
// meant for.
bool RootHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        pinLocationPicker();
    return QWidget::eventFilter(watched, event);
}

void RootHeader::pinLocationPicker()
{
    // 200 points past the switch's trailing edge, measured from where the
    // row's items start.
    const int toggleEnd = m_sections->geometry().right() + 1;
    // Both positions are in this widget's coordinates, and QRect::right() is one less than the
    // true edge. With the switch at x 400 and 200 wide, right() is 599 and the end 600; with the
    // code header at 0 and a left margin of 30, the row's start becomes 600 - 30 + 200 = 770.
    const int headerStart = m_codeHeader->x() + m_codeRow->contentsMargins().left();
    m_codeRow->setStart(toggleEnd - headerStart + 200);
}

void RootHeader::chooseSection(int index)
{
    const BenchSection chosen = sectionOrder[index];
    // Has to be read before openSection(), which may change it; the check below needs the section
    // being left.
    const BenchSection old = m_state.place().benchSection();
    m_state.openSection(chosen);
    // Coming back to planning reopens the page that was open when it was left,
    // unless that project has gone since.
    if (chosen != BenchSection::planning || old == BenchSection::planning)
        return;
    // The list can still hold a project that is marked deleted, so being found is not enough to
    // reopen it.
    const Project* planned = SectionChoice::projectFor(m_state.place().planningProjectID(), m_projects);
    if (planned && !planned->isDeleted())
        m_state.place().setOpenProjectID(planned->id());
}

void RootHeader::refresh(const QList<Project*>& projects, const QList<Category*>& categories)
{
    // Kept for the click handlers; its pointers are good only as long as the store keeps those
    // projects, so each refresh replaces them.
    m_projects = projects;
    m_sections->setSelectedIndex(int(std::ranges::find(sectionOrder, m_state.place().benchSection()) - sectionOrder));
    m_views->setSelectedIndex(int(std::ranges::find(viewOrder, m_state.place().benchView()) - viewOrder));

    const Project* page = SectionChoice::projectFor(m_state.place().openProjectID(), projects);
    const bool covered = m_state.showsGateOrChanges();
    const bool planning = m_state.place().benchSection() == BenchSection::planning;
    // The view toggle belongs to planning's overview: an open project page, a gate or the changes
    // screen hides it.
    m_views->setVisible(!page && !covered && planning);
    // The board's category filter, while the board shows and there are categories.
    m_filter->setVisible(m_views->isVisibleTo(this) && m_state.place().benchView() == BenchView::board &&
                         !categories.isEmpty());
    m_filter->setCategories(categories);

    const bool requests = !covered && page && page->remote();
    m_requests->setVisible(requests);
    // `requests` is true only with a page that has a remote, which makes both dereferences below
    // valid.
    if (requests) {
        m_requests->setTitle(requestsTitle(*page->remote()));
        m_requests->setBadge(page->readingQueue().size());
    }

    // A project page keeps the button in any section; without a page it shows in planning alone.
    m_newItem->setVisible(!covered && (planning || page));
    // The title has to say what the click will make, so it asks the state and does not judge by
    // the page.
    m_newItem->setTitle(m_state.newMakesTask() ? QStringLiteral("+ New Task") : QStringLiteral("+ New Project"));
}

#include "moc_root_header.cpp"
