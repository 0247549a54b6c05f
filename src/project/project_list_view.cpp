#include "project/project_list_view.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/project.h"
#include "platform/store/model_context.h"
#include "project/finished_fold.h"
#include "project/project_list_columns.h"
#include "project/project_list_order.h"
#include "project/project_row.h"
#include "project/sort_label.h"
#include "ui/look_scope.h"
#include "ui/palette_ground.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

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
        const auto put = [this](QWidget* widget, ProjectListColumns::Span span, bool trailing) {
            const int wide = std::min(widget->sizeHint().width(), int(span.width));
            const int x = trailing ? int(span.x + span.width) - wide : int(span.x);
            widget->setGeometry(x, 0, wide, height());
        };
        // Stage, project, category; then touched, set against its trailing edge.
        put(m_labels[0], spans[ProjectListColumns::stage], false);
        put(m_labels[1], spans[ProjectListColumns::project], false);
        put(m_labels[2], spans[ProjectListColumns::category], false);
        put(m_fixed, spans[ProjectListColumns::next], false);
        put(m_labels[3], spans[ProjectListColumns::touched], true);
    }

    QList<SortLabel*> m_labels;
    StyledLabel* m_fixed;
};

} // namespace

ProjectListView::ProjectListView(AppState& state, ModelContext& context, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context)
{
    setObjectName(QStringLiteral("projectList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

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

    auto* scroll = new QuietScroll(this);
    scroll->setThumbWidth(2.4);
    m_rows = new PaletteGround(&Palette::bg);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    scroll->setContent(m_rows);
    layout->addWidget(scroll, 1);

    m_rebuildTimer.setSingleShot(true);
    m_rebuildTimer.setInterval(0);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &ProjectListView::rebuild);
    connect(&m_context, &ModelContext::changed, &m_rebuildTimer, qOverload<>(&QTimer::start));
    connect(&m_state, &AppState::benchQueryChanged, &m_rebuildTimer, qOverload<>(&QTimer::start));
    connect(&m_state.wide(), &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::listSort || field == AppWide::Field::listSortAscending)
            rebuild();
    });
    rebuild();
}

void ProjectListView::setRollups(QHash<QString, ProjectRollup> rollups)
{
    m_rollups = std::move(rollups);
    m_rebuildTimer.start();
}

QList<ProjectRow*> ProjectListView::rows() const
{
    return m_rows->findChildren<ProjectRow*>(QString(), Qt::FindDirectChildrenOnly);
}

FinishedFold* ProjectListView::fold() const
{
    return m_rows->findChild<FinishedFold*>(QString(), Qt::FindDirectChildrenOnly);
}

bool ProjectListView::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        m_rebuildTimer.start();
    return KitWidget::event(event);
}

void ProjectListView::rebuild()
{
    m_rebuildTimer.stop();
    for (SortLabel* heading : m_headings)
        heading->setSort(m_state.wide().listSort(), m_state.wide().listSortAscending());

    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        delete item;
    }
    const QList<Project*> projects = m_context.fetch<Project>().value_or(QList<Project*>{});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ProjectListOrder::Figures figures = ProjectFigures::of(m_context, projects, now);
    const auto addRows = [this, &now, &figures](const QList<Project*>& list) {
        for (Project* project : list) {
            auto* row = new ProjectRow(m_state, *project, m_rows);
            row->refresh(m_rollups, figures.value(project), now);
            m_rowsLayout->addWidget(row);
        }
    };
    addRows(ProjectListOrder::activeProjects(projects, m_state.wide(), figures));
    const QList<Project*> finished = ProjectListOrder::finishedProjects(projects, m_state.wide(), figures);
    if (!finished.isEmpty()) {
        auto* fold = new FinishedFold(m_rows);
        fold->setCount(finished.size());
        fold->setOpen(m_showsFinished);
        connect(fold, &KitButton::clicked, this, [this] {
            m_showsFinished = !m_showsFinished;
            m_rebuildTimer.start();
        });
        m_rowsLayout->addWidget(fold);
        const std::optional<QString> query = m_state.benchQuery();
        if (m_showsFinished || (query && !query->isEmpty()))
            addRows(finished);
    }
    m_rowsLayout->addStretch(1);
}
