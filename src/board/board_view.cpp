#include "board/board_view.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/bench_modals.h"
#include "board/board_column.h"
#include "board/board_drop.h"
#include "board/board_status.h"
#include "board/project_card.h"
#include "board/done_strip.h"
#include "board/health_marks.h"
#include "model/category.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/stored_sync_marks.h"
#include "platform/store/model_context.h"
#include "screenkit/board_text.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const auto doneStage = QStringLiteral("done");

// The row of columns on the rule colour, so that a 1-pixel rule shows between them.
class ColumnRow : public KitWidget {
public:
    using KitWidget::KitWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), look().palette.rule); }
};

class BoardFooter : public KitWidget {
public:
    using KitWidget::KitWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), look().palette.bg); }
};

} // namespace

BoardView::BoardView(AppState& state, ModelContext& context, ProjectFiguresCache& figures, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context)
{
    setObjectName(QStringLiteral("projectBoard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* row = new ColumnRow(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(1);
    for (Stage stage : BoardDrop::columnStages) {
        auto* column = new BoardColumn(m_state, m_context, figures, stage, row);
        rowLayout->addWidget(column, 1);
        m_columns.append(column);
    }
    m_done = new DoneStrip(m_state, m_context, row);
    rowLayout->addWidget(m_done);
    layout->addWidget(row, 1);
    layout->addWidget(new Hairline(Qt::Horizontal, this));

    auto* footer = new BoardFooter(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(30, 12, 30, 12);
    m_status = new BoardText(QString(), GSFont::bodyCompact, &Palette::dim, footer);
    footerLayout->addWidget(m_status, 1);
    m_marks = new HealthMarks(m_state.wide(), footer);
    footerLayout->addWidget(m_marks);
    layout->addWidget(footer);

    m_rebuildTimer.setSingleShot(true);
    m_rebuildTimer.setInterval(0);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &BoardView::rebuild);
    const auto later = [this] { m_rebuildTimer.start(); };
    connect(&m_context, &ModelContext::changed, this, [this, later] {
        if (!StoredSyncMarks::onlyMarks(m_context.touchedObjects()))
            later();
    });
    connect(&m_state.place(), &BenchPlace::boardCategoryIDChanged, this, later);
    connect(&m_state.search(), &BenchQuery::benchQueryChanged, this, later);
    connect(&m_state.modals(), &BenchModals::madeProjectIDChanged, this, [this, later] {
        if (m_state.modals().madeProjectID())
            later();
    });
    connect(&m_state.wide(), &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::isReading || field == AppWide::Field::readStatus)
            m_rebuildTimer.start();
    });
    rebuild();
}

void BoardView::setOpenWindow(const ProjectLinksMenu::OpenWindow& openWindow)
{
    for (BoardColumn* column : std::as_const(m_columns))
        column->setOpenWindow(openWindow);
}

void BoardView::setOpenSettings(std::function<void()> openSettings)
{
    m_marks->setOpenSettings(std::move(openSettings));
}

void BoardView::setRollups(QHash<QString, ProjectRollup> rollups)
{
    // The bench hands the rollups over as soon as it makes the view, which
    // has just shown them: drawing it again would only hold up its first paint.
    if (rollups == m_rollups)
        return;
    m_rollups = std::move(rollups);
    m_rebuildTimer.start();
}

bool BoardView::event(QEvent* event)
{
    // A view made apart and then placed in its window hears of a look as it
    // arrives, most often the one it was drawn in already.
    if (event->type() == LookScope::changeEventType() && look() != m_drawnLook)
        m_rebuildTimer.start();
    return KitWidget::event(event);
}

const Category* BoardView::chosenCategory() const
{
    const std::optional<QUuid> id = m_state.place().boardCategoryID();
    if (!id)
        return nullptr;
    for (const Category* category : m_context.fetch<Category>().value_or(QList<Category*>{}))
        if (category->id() == *id)
            return category;
    return nullptr;
}

void BoardView::rebuild()
{
    m_rebuildTimer.stop();
    m_drawnLook = look();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<Project*> live =
        m_context.fetch<Project>(StoreRequest{.predicate = StorePredicate::notEqual("stage", doneStage)})
            .value_or(QList<Project*>{});
    const qsizetype finished =
        m_context.count<Project>(StoreRequest{.predicate = StorePredicate::equal("stage", doneStage)}).value_or(0);
    const Category* type = chosenCategory();
    const QUuid typeID = type ? type->id() : QUuid();
    const BoardColumn::Filter shows = [type, typeID](const Project& project) {
        return !type || (project.category() && project.category()->id() == typeID);
    };
    for (BoardColumn* column : std::as_const(m_columns))
        column->refresh(live, shows, m_rollups, now);
    m_done->refresh(live, finished);

    QList<RemoteSource*> failing =
        m_context.fetch<RemoteSource>(StoreRequest{.predicate = StorePredicate::equal("lastSyncFailed", true)})
            .value_or(QList<RemoteSource*>{});
    failing.removeIf([](const RemoteSource* remote) { return !remote->project() || remote->project()->isDeleted(); });
    const BoardStatus status = BoardStatus::of(live, type, failing, m_state.wide(), now);
    m_status->setText(status.text);
    m_status->setRole(status.isStrong ? &Palette::ink2 : &Palette::dim);
    handKeyboardToMade();
}

void BoardView::handKeyboardToMade()
{
    const std::optional<QUuid> made = m_state.modals().madeProjectID();
    if (!made || !isVisible())
        return;
    // Asked once: a card the filter hides does not take the keyboard later.
    m_state.modals().setMadeProjectID(std::nullopt);
    for (BoardColumn* column : std::as_const(m_columns))
        if (column->giveKeyboardTo(*made))
            return;
}

#include "moc_board_view.cpp"
