/*
 * Shows the account's projects as a grid of cards, with one line naming the repositories that are
 * not scanned. A change in the caches leads to rebuild(), which reads the rows into m_cards, puts
 * the cards for the grid into m_listed and drops the old views. makeMoreCards() then turns
 * m_listed into views a batch at a time, and layOutGrid() sizes and places them. A click on a
 * card, or a request left in the dashboard state, goes through open(), which lays one expanded
 * project over the whole view.
 */
#include "stackview/tavrin_projects_view.h"

#include "account/project_placement.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_by_repo.h"
#include "model/project.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "stack/stack_color.h"
#include "stack/upgrade_split.h"
#include "stackview/cache_follower.h"
#include "stackview/expanded_project.h"
#include "stackview/severity_bar.h"
#include "stackview/severity_summary.h"
#include "stackview/stack_project_card_view.h"
#include "ui/icon_font.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int gridSidePadding = 30;
constexpr int gridSpacing = 14;

// A fetch that fails gives an empty list, so callers treat it as having no rows.
template <class T> QList<T*> projectsTabRows(const ModelContext& context)
{
    return context.fetch<T>().value_or(QList<T*>());
}

// A glyph of the icon font in a card's header that leads to the project's
// board or its code.
class ProjectsGlyphButton : public KitButton {
public:
    ProjectsGlyphButton(QChar glyph, const QString& help) : m_glyph(glyph)
    {
        setToolTip(help);
        setAccessibleName(help);
    }
    QSize sizeHint() const override { return {22, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(iconFont(QString(m_glyph), 12));
        // Keyboard focus brightens the glyph just as hovering does, so it can be found without a
        // mouse.
        painter.setPen(StackColor::faded(StackColor::stackPaper, isHovering() || hasFocus() ? 1.0 : 0.6));
        painter.drawText(rect(), Qt::AlignCenter, QString(m_glyph));
    }

private:
    QChar m_glyph;
};

// The pill that puts a repository on the bench.
class BenchPill : public KitButton {
public:
    explicit BenchPill(const QString& help)
    {
        setToolTip(help);
        setAccessibleName(help);
    }
    // Uses the same font and padding as the card's repo pill, so the two are equally high in the
    // header.
    QSize sizeHint() const override
    {
        const QSizeF text = KitPainting::textSize(u"+ bench"_s, styled(GSFont::label).font());
        return {int(std::ceil(text.width())) + 16, int(std::ceil(text.height())) + 4};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, rect(), KitPainting::capsuleRadius(rect()), StackColor::stackTeal);
        painter.setFont(styled(GSFont::label).font());
        painter.setPen(StackColor::stackDeep);
        painter.drawText(rect(), Qt::AlignCenter, u"+ bench"_s);
    }
};

} // namespace

TavrinProjectsView::TavrinProjectsView(AppState& state, ModelContext& context, AccountEnvironment environment,
                                       AddressOpener::Launch openLink, std::function<void()> onConfigure,
                                       QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_environment(environment),
      m_openLink(std::move(openLink)), m_onConfigure(std::move(onConfigure))
{
    setObjectName(u"tavrinProjectsView"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QuietScroll(this);
    layout->addWidget(m_scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_grid = new QWidget(content);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(gridSidePadding, 16, gridSidePadding, 16);
    m_gridLayout->setHorizontalSpacing(gridSpacing);
    m_gridLayout->setVerticalSpacing(gridSpacing);
    column->addWidget(m_grid);

    auto* unscanned = new KitButton(content);
    unscanned->setObjectName(u"unscannedLine"_s);
    unscanned->setToolTip(u"Not in your scan list, so not read. Open the scan settings to tick them."_s);
    auto* unscannedLayout = new QVBoxLayout(unscanned);
    unscannedLayout->setContentsMargins(gridSidePadding, 0, gridSidePadding, 20);
    m_unscannedText =
        new StyledLabel(QString(), GSFont::small, StyledLabel::fixed(StackColor::faded(StackColor::stackPaper, 0.6)), unscanned);
    m_unscannedText->setWrapping(0);
    unscannedLayout->addWidget(m_unscannedText);
    // Without a callback the line still names the repositories but cannot be clicked.
    unscanned->setEnabled(bool(m_onConfigure));
    connect(unscanned, &KitButton::clicked, this, [this] {
        if (m_onConfigure)
            m_onConfigure();
    });
    m_unscanned = unscanned;
    column->addWidget(unscanned);
    column->addStretch(1);
    m_scroll->setContent(content);

    new CacheFollower(m_context, [this] { rebuild(); }, this);
    m_scroll->onNearEnd(1.0, [this] { makeMoreCards(); });
    connect(&m_state.dashboardRequests(), &DashboardRequests::projectCardRequestChanged, this,
            &TavrinProjectsView::takeCardRequest);
    connect(&m_state.dashboardRequests(), &DashboardRequests::projectFocusChanged, this,
            &TavrinProjectsView::takeFocusRequest);
    // Has to come before the requests are taken, since they look for their project in m_cards,
    // which is empty until now.
    rebuild();
    // What was asked before the tab was there is taken now.
    takeCardRequest();
    // Comes second, so when both requests wait and both find their card, the focused package is
    // what stays open: open() closes the earlier one.
    takeFocusRequest();
}

QList<StackCard> TavrinProjectsView::cards(const ModelContext& context)
{
    // Each project is handed only the rows that can be its own, found once by
    // name and repository, rather than every row of the caches per project.
    QHash<QString, QList<TavrinPackage*>> packagesByProject;
    for (TavrinPackage* package : projectsTabRows<TavrinPackage>(context)) {
        if (package->isDeleted())
            continue;
        QStringList names = package->projects();
        // A package can name the same project twice; without this it would be listed twice on that
        // project's card.
        names.removeDuplicates();
        for (const QString& name : std::as_const(names))
            packagesByProject[name].append(package);
    }
    QHash<QString, QList<TavrinLockfile*>> lockfilesByRepo;
    for (TavrinLockfile* lockfile : projectsTabRows<TavrinLockfile>(context))
        lockfilesByRepo[lockfile->repo()].append(lockfile);
    QHash<QString, QList<TavrinAnalysis*>> analysesByRepo;
    for (TavrinAnalysis* analysis : projectsTabRows<TavrinAnalysis>(context))
        analysesByRepo[analysis->repo()].append(analysis);
    const BenchByRepo bench(projectsTabRows<Project>(context));
    const NameOrder order;
    QList<std::pair<QByteArray, StackCard>> keyed;
    for (const TavrinProjectRef* ref : projectsTabRows<TavrinProjectRef>(context)) {
        if (ref->isDeleted())
            continue;
        const QString repo = ref->repo().value_or(QString());
        // A reference for which build() returns nothing gets no card. The sort key is made from
        // the name before the card is moved into the pair.
        if (std::optional<StackCard> card = StackCard::build(*ref, packagesByProject.value(ref->name()),
                                                             lockfilesByRepo.value(repo), analysesByRepo.value(repo),
                                                             bench))
            keyed.append({order.key(card->name), std::move(*card)});
    }
    // The keys are worked out once per card, not at each comparison. The sort is stable, so cards
    // with equal keys keep the order in which they were fetched.
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<StackCard> sorted;
    for (auto& [key, card] : keyed)
        sorted.append(std::move(card));
    return sorted;
}

// The number of columns that fit when each card is at least 300 wide with a gap of 14, hence 314;
// the last column needs no gap, so one is added back. A width of 1000 gives (1000 - 60 + 14) / 314
// = 3.04, so 3. The clamp keeps at least one column in a narrow window and at most four in a wide
// one.
int TavrinProjectsView::gridColumns(double width)
{
    const int n = int((width - 2 * gridSidePadding + gridSpacing) / 314);
    return std::clamp(n, 1, 4);
}

// The returned widget has no parent; the card it is handed to takes it over.
QWidget* TavrinProjectsView::summary(const ProjectRollup& rollup, RepoKnown repo)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        new SeveritySummary(rollup, repo == RepoKnown::yes ? SeveritySummary::RepoBacked::yes : SeveritySummary::RepoBacked::no,
                            StackColor::stackPaper, box));
    column->addWidget(new SeverityBar(rollup, box));
    return box;
}

// Chooses the buttons by what the card is tied to. A bench project gets a board button, and a code
// button if it has a remote; a card with only a repository gets the pill that puts it on the
// bench; a card with neither gets nothing. The buttons have no parent until a card takes them, and
// their handlers refer to state and context, which must outlive them.
QList<QWidget*> TavrinProjectsView::headerActions(AppState& state, ModelContext& context, const StackCard& card)
{
    if (Project* bench = card.bench) {
        // The handlers keep the id, not the pointer, because the project may be gone by the time
        // of the click.
        const QUuid id = bench->id();
        QList<QWidget*> actions;
        auto* board = new ProjectsGlyphButton(QChar(0xF0DB), bench->name() + u"'s board — its page and tasks"_s);
        board->setObjectName(u"projectBoard"_s);
        QObject::connect(board, &KitButton::clicked, board, [&state, id] {
            state.openSection(BenchSection::planning);
            state.closeModals();
            state.place().setOpenProjectID(id);
        });
        actions.append(board);
        if (bench->remote()) {
            auto* code = new ProjectsGlyphButton(QChar(0xF121), bench->name() + u" in Code"_s);
            code->setObjectName(u"projectCode"_s);
            QObject::connect(code, &KitButton::clicked, code, [&state, &context, id] {
                // Looks the project up again at the click, and does nothing if it has been deleted
                // since.
                for (Project* project : projectsTabRows<Project>(context))
                    if (project->id() == id && !project->isDeleted())
                        return state.openInCode(*project);
            });
            actions.append(code);
        }
        return actions;
    }
    if (!card.repo)
        return {};
    auto* pill = new BenchPill(u"Put "_s + card.projectName + u" on the bench, connected to "_s + *card.repo);
    pill->setObjectName(u"putOnBench"_s);
    // Name and repository are copied into the handler, so it does not depend on the card passed
    // in.
    QObject::connect(pill, &KitButton::clicked, pill, [&state, &context, name = card.projectName, repo = *card.repo] {
        ProjectPlacement::putOnBench(name, repo, context, state.wide());
    });
    return {pill};
}

// Starts the grid over from the caches. Only the first batch is made again, so a list that had
// grown to 24 views goes back to 12 until it nears its end once more. An expanded project stays
// open.
void TavrinProjectsView::rebuild()
{
    m_cards = cards(m_context);
    m_listed.clear();
    // The list is emptied before the loop, which makes makeMoreCards() start again from index 0.
    // deleteLater() keeps each view alive until control is back in the event loop, in case the
    // rebuild was set off by one of its own buttons.
    for (QWidget* view : std::exchange(m_cardViews, {})) {
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    }
    QStringList unscanned;
    for (const StackCard& card : std::as_const(m_cards)) {
        // A repository outside the scan is named in the line below rather than given a card in the
        // grid. It stays in m_cards, so a request can still open it. Projects typed by hand are
        // listed whatever isScanned says.
        if (card.repo && !card.isScanned)
            unscanned.append(card.name);
        else
            m_listed.append(card);
    }
    m_unscannedText->setText(u"Not scanned: "_s + unscanned.join(u", "_s));
    m_unscanned->setVisible(!unscanned.isEmpty());
    // gridColumns() never returns 0, so this forces layOutGrid() to fill the grid anew even if the
    // number of views comes out the same.
    m_columns = 0;
    makeMoreCards();
}

// Carries on where the last call stopped: with 30 listed cards, three calls bring the views to 12,
// 24 and 30. A further call makes none and only checks the layout.
void TavrinProjectsView::makeMoreCards()
{
    // A screenful at a time: the rest are made as the list nears its end.
    constexpr qsizetype batch = 12;
    const qsizetype end = std::min(m_listed.size(), m_cardViews.size() + batch);
    for (qsizetype i = m_cardViews.size(); i < end; ++i) {
        const StackCard& card = m_listed[i];
        const RepoKnown known = card.hasRepo() ? RepoKnown::yes : RepoKnown::no;
        // The view makes the same split for itself, but the summary has to exist before the view
        // does, so the counts are worked out here first.
        const ProjectRollup rollup = StackProjectCardView::rollup(card, UpgradeSplit(card.packages, known));
        auto* view = new StackProjectCardView(
            card,
            StackProjectCardView::Options{.onOpen = [this, card] { open(card, std::nullopt); },
                                          .actions = headerActions(m_state, m_context, card),
                                          .summary = summary(rollup, known),
                                          .openInTerminal = m_environment.actions.openInTerminal},
            m_grid);
        view->setObjectName(u"projectCard:"_s + card.projectName);
        m_cardViews.append(view);
    }
    layOutGrid();
}

// Sizes are set on every call, but the cards are placed again only when the number of columns or
// views has changed, which keeps resizing cheap. The stretch loop at the end covers five columns
// because with four in use the empty one has index 4; the rest go back to 0, so a column that was
// empty earlier does not keep its stretch.
void TavrinProjectsView::layOutGrid()
{
    const int columns = gridColumns(width());
    // Each card keeps the shape its view asks for at the column's width.
    const int inner = m_scroll->viewport()->width() - 2 * gridSidePadding;
    // Shares out what the gaps leave: a viewport 1000 wide has 940 inside the padding, and three
    // columns get (940 - 28) / 3 = 304 each, which makes the cards 380 high. Beyond 460 a card
    // stops growing.
    const int columnWidth = std::clamp((inner - gridSpacing * (columns - 1)) / columns, 300, 460);
    for (QWidget* view : std::as_const(m_cardViews))
        view->setFixedSize(columnWidth, view->heightForWidth(columnWidth));
    if (columns == m_columns && m_gridLayout->count() == m_cardViews.size())
        return;
    m_columns = columns;
    while (m_gridLayout->takeAt(0)) {
    }
    for (qsizetype i = 0; i < m_cardViews.size(); ++i) {
        // Fills row by row: with three columns, the view at index 4 goes to row 1, column 1.
        m_gridLayout->addWidget(m_cardViews[i], int(i / columns), int(i % columns), Qt::AlignLeft | Qt::AlignTop);
        // A widget added to a parent that is already on screen stays hidden until it is shown.
        m_cardViews[i]->show();
    }
    // The room beyond the last column stays empty.
    for (int i = 0; i <= 4; ++i)
        m_gridLayout->setColumnStretch(i, i == columns ? 1 : 0);
}

void TavrinProjectsView::paintEvent(QPaintEvent*)
{
    // The stack's own dark ground, whatever the theme, as under its cards
    // in the quick look.
    QPainter(this).fillRect(rect(), StackColor::stackDeep);
}

void TavrinProjectsView::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    layOutGrid();
    // The expanded project lies over the view outside any layout, so its size has to be kept in
    // step by hand.
    if (m_expanded)
        m_expanded->setGeometry(rect());
}

// Closes what was open first, so there is one expanded project at a time. With a package id it
// opens on that package, without one on the project as a whole.
void TavrinProjectsView::open(const StackCard& card, std::optional<QUuid> package)
{
    closeOpened();
    m_expanded = new ExpandedProject(
        m_environment, m_context, m_openLink,
        ExpandedProject::Opening{card.name, card.projectName,
                                 {card.repo, card.lockfiles, card.missingLockfileFor, card.runtime}, package},
        [this] { closeOpened(); }, this);
    m_expanded->setGeometry(rect());
    m_expanded->show();
}

// Can be reached from the expanded project's own close callback, so the widget is hidden now and
// deleted once control is back in the event loop. m_expanded is cleared first, so from here on the
// view counts nothing as open. Calling it with nothing open does nothing.
void TavrinProjectsView::closeOpened()
{
    if (ExpandedProject* expanded = m_expanded.data()) {
        m_expanded.clear();
        expanded->hide();
        expanded->deleteLater();
    }
}

void TavrinProjectsView::takeCardRequest()
{
    const std::optional<QString> request = m_state.dashboardRequests().projectCardRequest();
    if (!request)
        return;
    // The request is cleared before it is acted on, so it is taken once, and a call that comes
    // back here because of the clearing finds nothing. A request that matches no card is dropped.
    m_state.dashboardRequests().setProjectCardRequest(std::nullopt);
    for (const StackCard& card : m_cards)
        if (card.projectName == *request)
            return open(card, std::nullopt);
}

// Works as takeCardRequest() does, but passes the package id along so that the project opens on
// that package.
void TavrinProjectsView::takeFocusRequest()
{
    const std::optional<DashboardRequests::ProjectFocus> focus = m_state.dashboardRequests().projectFocus();
    if (!focus)
        return;
    m_state.dashboardRequests().setProjectFocus(std::nullopt);
    for (const StackCard& card : m_cards)
        if (card.projectName == focus->projectName)
            return open(card, focus->packageID);
}

#include "moc_tavrin_projects_view.cpp"
