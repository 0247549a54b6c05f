/*
 * Shows the projects as rows made a batch at a time from a list of entries. A change of the store,
 * the search, the rollups, the look or the fold starts a zero timer that leads to rebuild, while a
 * change of the sort calls rebuild directly. rebuild throws the rows away, orders the projects
 * into m_entries and has fill and makeEntries turn them into widgets; later resizing, scrolling
 * and the arrow keys call for more. m_made divides the entries that have a widget from those that
 * wait, and m_madeHeight is the summed height of the former.
 */
#include "project/project_list_view.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/project.h"
#include "platform/store/model_context.h"
#include "project/finished_fold.h"
#include "model/project_figures_cache.h"
#include "model/stored_sync_marks.h"
#include "project/project_list_columns.h"
#include "project/project_list_order.h"
#include "project/project_row.h"
#include "project/sort_label.h"
#include "ui/look_scope.h"
#include "ui/palette_ground.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const GSFont listHeadingStyle = GSFontStyles::monoStyle(10, GSFont::TextStyle::caption2, 0.09);
constexpr double headingInsetY = 12;

// The heading row: the five column headings in the list's geometry, on the
// sunk colour.
class ListHeadingRow : public KitWidget {
public:
    // The headings are positioned by hand in place(), not by a layout; as children of this row
    // they are deleted with it.
    ListHeadingRow(const QList<SortLabel*>& labels, StyledLabel* fixedHeading, QWidget* parent)
        : KitWidget(parent), m_labels(labels), m_fixed(fixedHeading)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        for (SortLabel* label : labels)
            label->setParent(this);
        fixedHeading->setParent(this);
    }

    QSize sizeHint() const override { return {600, m_fixed->sizeHint().height() + int(2 * headingInsetY)}; }

protected:
    // The columns depend on the width and on the text scale, so either change places the headings
    // anew before the base class handles the event.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == LookScope::changeEventType())
            place();
        return KitWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), look().palette.sunk); }

private:
    void place()
    {
        const auto spans = ProjectListColumns::of(width(), look().textScale).spans;
        enum class Edge { leading, trailing };
        // A heading is no wider than its size hint, so the rest of its column takes no click. At
        // width 1000 and scale 1 the touched column runs from 874 to 970, and a heading 60 wide
        // starts at 910.
        const auto put = [this](QWidget* widget, ProjectListColumns::Span span, Edge edge) {
            const int wide = std::min(widget->sizeHint().width(), int(span.width));
            const int x = edge == Edge::trailing ? int(span.x + span.width) - wide : int(span.x);
            widget->setGeometry(x, 0, wide, height());
        };
        // Stage, project, category; then touched, set against its trailing edge.
        put(m_labels[0], spans[ProjectListColumns::stage], Edge::leading);
        put(m_labels[1], spans[ProjectListColumns::project], Edge::leading);
        put(m_labels[2], spans[ProjectListColumns::category], Edge::leading);
        put(m_fixed, spans[ProjectListColumns::next], Edge::leading);
        put(m_labels[3], spans[ProjectListColumns::touched], Edge::trailing);
    }

    QList<SortLabel*> m_labels;
    StyledLabel* m_fixed;
};

} // namespace

ProjectListView::ProjectListView(AppState& state, ModelContext& context, ProjectFiguresCache& figures, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_figures(figures)
{
    setObjectName(QStringLiteral("projectList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // ListHeadingRow::place takes the labels by their index, so this order has to stay stage,
    // project, category, touched.
    const struct {
        const char* title;
        ProjectSort field;
    } sortable[] = {{"STAGE", ProjectSort::stage},
                    {"PROJECT", ProjectSort::name},
                    {"CATEGORY", ProjectSort::category},
                    {"TOUCHED", ProjectSort::touched}};
    for (const auto& heading : sortable) {
        auto* label = new SortLabel(QString::fromLatin1(heading.title), heading.field);
        connect(label, &KitButton::clicked, this,
                [this, field = heading.field] { ProjectListOrder::chooseSort(m_state.wide(), field); });
        m_headings.append(label);
    }
    auto* fixed =
        new StyledLabel(QStringLiteral("NEXT ACTION / STATUS"), listHeadingStyle, StyledLabel::role(&Palette::dim));
    layout->addWidget(new ListHeadingRow(m_headings, fixed, this));

    m_scroll = new QuietScroll(this);
    m_scroll->setThumbWidth(2.4);
    // The rows beyond the first screen wait for it to paint.
    m_scroll->onNearEnd(1, [this] { makeEntries(rowBatch); }, QuietScroll::AfterLayout::checkNextTurn);
    m_scroll->viewport()->installEventFilter(this);
    m_rows = new PaletteGround(&Palette::bg);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch stays the last item of the layout: it holds a short list at the top, rebuild
    // stops clearing when it alone is left, and makeEntries inserts ahead of it.
    m_rowsLayout->addStretch(1);
    m_scroll->setContent(m_rows);
    layout->addWidget(m_scroll, 1);

    m_rebuildTimer.setSingleShot(true);
    m_rebuildTimer.setInterval(0);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &ProjectListView::rebuild);
    connect(&m_context, &ModelContext::changed, this, [this] {
        if (!StoredSyncMarks::onlyMarks(m_context.touchedObjects()))
            m_rebuildTimer.start();
    });
    // A new query needs a rebuild, not just a repaint: it can add the finished projects to the
    // entries or take them out, and rows work out their dimming in refresh.
    connect(&m_state.search(), &BenchQuery::benchQueryChanged, &m_rebuildTimer, qOverload<>(&QTimer::start));
    connect(&m_state.wide(), &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::listSort || field == AppWide::Field::listSortAscending)
            rebuild();
    });
    rebuild();
}

void ProjectListView::setRollups(QHash<QString, ProjectRollup> rollups)
{
    // Unchanged rollups, as the bench hands over to a view it has just made, leave it as drawn.
    if (rollups == m_rollups)
        return;
    // Rows take their rollup in refresh as they are made, so new ones show by way of a rebuild.
    m_rollups = std::move(rollups);
    m_rebuildTimer.start();
}

QList<ProjectRow*> ProjectListView::rows() const
{
    // Rows are made in list order as direct children of m_rows, so the order of the children is
    // the order of the list; the fold is left out by its type.
    return m_rows->findChildren<ProjectRow*>(QString(), Qt::FindDirectChildrenOnly);
}

FinishedFold* ProjectListView::fold() const
{
    // Null as well while the fold's entry still waits to be made.
    return m_rows->findChild<FinishedFold*>(QString(), Qt::FindDirectChildrenOnly);
}

bool ProjectListView::event(QEvent* event)
{
    // Placed in its window, the view mostly hears of the look it was drawn in.
    if (event->type() == LookScope::changeEventType() && look() != m_drawnLook)
        m_rebuildTimer.start();
    return KitWidget::event(event);
}

void ProjectListView::rebuild()
{
    // A direct call also serves a rebuild that was still waiting, so that one does not run a
    // second time.
    m_rebuildTimer.stop();
    m_drawnLook = look();
    for (SortLabel* heading : m_headings)
        heading->setSort(m_state.wide().listSort(), m_state.wide().listSortAscending());

    // As many entries as were made before, so the place scrolled to stays.
    const qsizetype madeBefore = m_made;
    while (m_rowsLayout->count() > 1) {
        // takeAt hands the item over, and deleting an item leaves its widget alive, so both are
        // deleted here.
        QLayoutItem* item = m_rowsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_made = 0;
    m_madeHeight = 0;
    m_now = QDateTime::currentDateTimeUtc();
    const QList<Project*> projects = m_context.fetch<Project>().value_or(QList<Project*>{});
    // Only the sort by touched orders by figures; under the others each batch
    // of rows asks for its own projects' figures as it is made.
    const ProjectListOrder::Figures figures =
        m_state.wide().listSort() == ProjectSort::touched ? m_figures.of(projects, m_now) : ProjectListOrder::Figures();
    m_entries = ProjectListOrder::activeProjects(projects, m_state.wide(), figures);
    const QList<Project*> finished = ProjectListOrder::finishedProjects(projects, m_state.wide(), figures);
    m_finishedCount = finished.size();
    if (!finished.isEmpty()) {
        // The null entry stands for the fold. With 3 active and 2 finished projects there are 4
        // entries while it is closed, and 6 while it is open or a search is on. The search leaves
        // m_showsFinished as it was, so a closed fold closes again once the query is cleared.
        m_entries.append(nullptr);
        const std::optional<QString> query = m_state.search().benchQuery();
        if (m_showsFinished || (query && !query->isEmpty()))
            m_entries.append(finished);
    }
    fill();
    // With 60 entries made before and 13 by fill, 47 more follow. A negative difference makes
    // none, and a list that has become shorter ends the batch early.
    makeEntries(madeBefore - m_made);
}

bool ProjectListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fill();
    if (event->type() == QEvent::KeyPress && watched->parent() == m_rows) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, as they do on macOS, so it does not count
        // against a plain key.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (plain && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            stepFrom(*static_cast<QWidget*>(watched), key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return KitWidget::eventFilter(watched, event);
}

void ProjectListView::stepFrom(QWidget& row, int step)
{
    // Up and Down go from row to row as Tab does, making the next rows when
    // the keyboard reaches the last one made.
    for (int index = m_rowsLayout->indexOf(&row) + step; index >= 0; index += step) {
        if (index >= m_rowsLayout->count() && m_made < m_entries.size())
            makeEntries(rowBatch);
        QLayoutItem* item = index < m_rowsLayout->count() ? m_rowsLayout->itemAt(index) : nullptr;
        if (!item)
            return;
        QWidget* next = item->widget();
        // A row just made is not shown until the layout's next turn, but is
        // not hidden on purpose either.
        const bool hidden = next && next->isHidden() && next->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (next && !hidden && (next->focusPolicy() & Qt::TabFocus)) {
            // Qt does not give the focus to a hidden widget, so a row just made has to be shown
            // first.
            next->show();
            next->setFocus(Qt::TabFocusReason);
            m_scroll->ensureWidgetVisible(next, 0, 0);
            return;
        }
    }
}

void ProjectListView::fill()
{
    // A first row tells how tall rows are; then as many as the rest of the
    // height takes, so a screen's worth reads no more figures than it shows.
    const int height = m_scroll->viewport()->height();
    // In a view 600 high with rows of 48, the first pass makes 1 row and the second (600 - 48 +
    // 47) / 48 = 12, together 624 high. If the average misjudges the rows to come and leaves a
    // gap, the loop goes round again.
    while (m_made < m_entries.size() && m_madeHeight < height) {
        const int rowHeight = m_made > 0 ? std::max(1, int(m_madeHeight / m_made)) : 0;
        makeEntries(rowHeight > 0 ? (height - m_madeHeight + rowHeight - 1) / rowHeight : 1);
    }
}

void ProjectListView::makeEntries(qsizetype count)
{
    const QList<Project*> batch = m_entries.mid(m_made, std::max<qsizetype>(count, 0));
    QList<Project*> projects;
    for (Project* project : batch)
        if (project)
            projects.append(project);
    const ProjectListOrder::Figures figures = m_figures.of(projects, m_now);
    const QHash<const Project*, ProjectTaskLeads> leads = m_figures.leads(projects);
    for (Project* project : batch) {
        QWidget* made = nullptr;
        if (project) {
            auto* row = new ProjectRow(m_state, *project, m_rows);
            row->refresh(m_rollups, figures.value(project), leads.value(project), m_now);
            // m_openWindow is read when the menu opens, so setting it later also serves rows
            // already made.
            connect(row, &ProjectRow::menuRequested, this, [this, project](QPoint global) {
                ProjectLinksMenu::popup(m_state, m_context, *project, m_openWindow, this, global);
            });
            made = row;
        } else {
            auto* fold = new FinishedFold(m_rows);
            fold->setCount(m_finishedCount);
            fold->setOpen(m_showsFinished);
            // rebuild deletes this fold, so the click starts the timer rather than deleting the
            // sender while its signal is still running.
            connect(fold, &KitButton::clicked, this, [this] {
                m_showsFinished = !m_showsFinished;
                m_rebuildTimer.start();
            });
            made = fold;
        }
        made->installEventFilter(this);
        m_rowsLayout->insertWidget(int(m_made++), made);
        // The layout has not given the widget its height yet, so the size hint is counted.
        m_madeHeight += made->sizeHint().height();
    }
}

#include "moc_project_list_view.cpp"
