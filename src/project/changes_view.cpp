/*
 * Builds the page's widgets once, then keeps them in step with a ChangesViewState. Clicks go to
 * the state, whose changed signal comes back through schedule(), which gathers several signals
 * into one refresh(). A refresh updates the header's widgets in place but throws the list's rows
 * away and makes them anew. No row therefore needs to follow its change, and nothing should keep a
 * pointer to a row across a refresh.
 */
#include "project/changes_view.h"

#include "app/app_state.h"
#include "model/project.h"
#include "platform/calendar.h"
#include "project/changes_view_state.h"
#include "project/closed_change_row.h"
#include "project/open_change_row.h"
#include "screenkit/back_button.h"
#include "ui/accent_button.h"
#include "ui/hairline.h"
#include "ui/palette_ground.h"
#include "ui/quiet_scroll.h"
#include "ui/segment_track.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Tab = ChangesViewState::Tab;

constexpr double statusRadius = 8;
constexpr int statusInset = 16;

} // namespace

// The state is created first because the widgets below read their texts from it and connect to it.
// As a child of the page it is destroyed with the page.
ChangesView::ChangesView(AppState& state, ModelContext& context, ForgeServices& forges, Project& project,
                         QWidget* parent)
    : KitWidget(parent), m_model(new ChangesViewState(state, context, forges, project, this))
{
    setObjectName(QStringLiteral("changesView"));
    QVBoxLayout* column = PaletteGround::fillPage(*this, &Palette::bg);
    // This is the widget that carries the column layout; the header's widgets are made as its
    // children.
    QWidget* background = column->parentWidget();

    auto* header = new QHBoxLayout;
    header->setContentsMargins(30, 22, 30, 18);
    header->setSpacing(20);
    header->setAlignment(Qt::AlignTop);
    column->addLayout(header);

    auto* backHolder = new QVBoxLayout;
    backHolder->setContentsMargins(0, 4, 0, 0);
    m_back = new BackButton(state.navigation().backTitle(), background);
    connect(m_back, &KitButton::clicked, m_model, &ChangesViewState::back);
    backHolder->addWidget(m_back);
    backHolder->addStretch(1);
    header->addLayout(backHolder);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    m_title = new StyledLabel(m_model->pageTitle(), GSFont::title, StyledLabel::role(&Palette::ink), background);
    m_title->setObjectName(QStringLiteral("changesTitle"));
    titleRow->addWidget(m_title, 0, Qt::AlignBottom);
    m_projectName =
        new StyledLabel(project.name(), GSFont::labelLarge, StyledLabel::role(&Palette::dim), background);
    m_projectName->setElide(Qt::ElideRight);
    titleRow->addWidget(m_projectName, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    m_tabs = new SegmentTrack(background);
    m_tabs->setObjectName(QStringLiteral("changesTabs"));
    // Index 0 is the opened tab and 1 the closed one. refresh() uses the same order for the
    // segments and for the selected index, so the three places must change together.
    connect(m_tabs, &SegmentTrack::segmentClicked, m_model,
            [this](int index) { m_model->setTab(index == 0 ? Tab::opened : Tab::closed); });
    titles->addWidget(m_tabs, 0, Qt::AlignLeft);
    header->addLayout(titles, 1);

    m_openChange = new AccentButton(m_model->openButtonTitle(), GSFont::button, 16, 10, 6, background);
    m_openChange->setObjectName(QStringLiteral("openChange"));
    connect(m_openChange, &KitButton::clicked, m_model, &ChangesViewState::startNewChange);
    auto* buttonHolder = new QVBoxLayout;
    buttonHolder->setContentsMargins(0, 0, 4, 0);
    buttonHolder->addWidget(m_openChange);
    buttonHolder->addStretch(1);
    header->addLayout(buttonHolder);

    auto* figure = new QVBoxLayout;
    figure->setSpacing(3);
    m_toRead = new StyledLabel(QString(), GSFont::figure, StyledLabel::role(&Palette::ink), background);
    m_toRead->setObjectName(QStringLiteral("stillToRead"));
    m_toRead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figure->addWidget(m_toRead, 0, Qt::AlignRight);
    figure->addWidget(new StyledLabel(QStringLiteral("STILL TO READ"), GSFont::label, StyledLabel::role(&Palette::dim),
                                      background),
                      0, Qt::AlignRight);
    header->addLayout(figure);

    column->addWidget(new Hairline(Qt::Horizontal, background));

    auto* scroll = new QuietScroll(background);
    auto* sunk = new PaletteGround(&Palette::sunk, 0);
    m_list = new QVBoxLayout(sunk);
    m_list->setContentsMargins(30, 18, 30, 18);
    m_list->setSpacing(8);
    m_list->setAlignment(Qt::AlignTop);
    scroll->setContent(sunk);
    column->addWidget(scroll, 1);

    connect(m_model, &ChangesViewState::changed, this, &ChangesView::schedule);
    // Back's title comes from the navigation history, which can change without the state's own
    // signal.
    connect(&state.navigation(), &BenchNavigation::historyChanged, this, &ChangesView::schedule);
    // The first fill is a direct call, so the page has its contents before the event loop runs
    // again.
    refresh();
}

void ChangesView::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    // exchange() returns the old value: the first show finds false and starts the reads, while a
    // later one, such as after hiding the page, finds true and does nothing.
    if (!std::exchange(m_wasShown, true))
        m_model->shown();
}

// Puts a refresh off to the next turn of the event loop. Three signals in a row start one timer,
// since the second and third find the flag already set. The delay also matters for the rows: a
// refresh made at once from a row's click could delete that row while its click is still being
// handled.
void ChangesView::schedule()
{
    if (std::exchange(m_scheduled, true))
        return;
    // With the page as the timer's context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_scheduled)
            refresh();
    });
}

void ChangesView::refresh()
{
    // Cleared before the widgets are touched, so a change signalled during this refresh schedules
    // another one and is not lost.
    m_scheduled = false;
    m_back->setDestination(m_model->appState().navigation().backTitle());
    m_title->setText(m_model->pageTitle());
    m_projectName->setText(m_model->project().name());
    m_openChange->setTitle(m_model->openButtonTitle());
    const qsizetype open = m_model->openList().size();
    // The count is left out at zero: three open changes give OPENED a "3", none give it no number.
    m_tabs->setSegments({
        {QStringLiteral("OPENED"), open > 0 ? std::optional(QString::number(open)) : std::nullopt},
        {QStringLiteral("CLOSED"), std::nullopt},
    });
    m_tabs->setSelectedIndex(m_model->tab() == Tab::opened ? 0 : 1);
    const int toRead = m_model->stillToRead();
    m_toRead->setText(QString::number(toRead));
    m_toRead->setColour(StyledLabel::role(toRead > 0 ? &Palette::ink : &Palette::ink3));
    fillList();
}

// Fills the list for the chosen tab with either rows or one status box. Each early return leaves
// exactly that one box in the list.
void ChangesView::fillList()
{
    // takeAt() hands over the layout item, and deleting an item does not delete its widget, so
    // both are deleted here.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_model->tab() == Tab::opened) {
        const QList<PullRequestCache*> open = m_model->openList();
        if (open.isEmpty())
            return addStatus(QStringLiteral("Nothing open. The button in the header will start one."));
        // One reading of the clock serves the whole list, so the rows' ages are measured from the
        // same moment.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (PullRequestCache* request : open) {
            auto* row = new OpenChangeRow(
                *request, m_model->isUnread(*request) ? OpenChangeRow::Reading::unread : OpenChangeRow::Reading::read,
                now);
            // The click holds the cached request by pointer, so the row relies on that request
            // staying alive until the list is next filled.
            connect(row, &KitButton::clicked, m_model, [this, request] { m_model->open(*request); });
            m_list->addWidget(row);
        }
        return;
    }
    // The order of these tests matters. The closed list is also empty while a read runs and after
    // one fails, so testing for emptiness first would say "Nothing finished yet." in both cases.
    if (m_model->isLoading())
        return addStatus(QStringLiteral("Reading the history\u2026"));
    if (const std::optional<QString>& failure = m_model->failure())
        return addStatus(*failure);
    if (m_model->closed().isEmpty())
        return addStatus(QStringLiteral("Nothing finished yet."));
    const Calendar calendar = Calendar::current();
    for (const ClosedChange& change : m_model->closed()) {
        auto* row = new ClosedChangeRow(change, m_model->provider(), m_model->recordFor(change), calendar);
        // The loop variable is a reference into the state's list; capturing it by value gives the
        // click its own copy.
        connect(row, &KitButton::clicked, m_model, [this, change] { m_model->open(change); });
        m_list->addWidget(row);
    }
}

void ChangesView::addStatus(const QString& message)
{
    auto* box = new PaletteGround(&Palette::col, statusRadius);
    box->setObjectName(QStringLiteral("changesStatus"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(statusInset, statusInset, statusInset, statusInset);
    auto* text = new StyledLabel(message, GSFont::small, StyledLabel::role(&Palette::dim), box);
    text->setObjectName(QStringLiteral("changesStatusText"));
    text->setWrapping(0);
    layout->addWidget(text);
    // The box has no parent until it is added here. Being an ordinary item of the list, it is
    // removed by the next fillList() like a row.
    m_list->addWidget(box);
}

#include "moc_changes_view.cpp"
