/*
 * Lays out a project's page once, in the constructor, and refills its changing parts in refresh().
 * Store changes, service states, new rollups, a changed look and the description losing the focus
 * all start one zero-length timer, which leads to that refresh. Each refresh fetches the project
 * again by its ID, so no project pointer is kept between event loop turns. Typed text goes the
 * other way, through the description saver to the store, and is flushed on leaving the field and
 * on destruction. Clicks change the app's state, which the page reaches by reference and which
 * must outlive it, as must the model context.
 */
#include "project/project_detail_view.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/remote_source.h"
#include "model/tavrin_service.h"
#include "platform/store/model_context.h"
#include "project/description_saver.h"
#include "project/fact_chip.h"
#include "project/growing_text_height.h"
#include "project/header_icon.h"
#include "project/project_services.h"
#include "project/rollup_summary.h"
#include "screenkit/back_button.h"
#include "screenkit/ci_dot.h"
#include "screenkit/ci_state_text.h"
#include "screenkit/link_routing.h"
#include "stack/stack_color.h"
#include "time/time_keeper.h"
#include "ui/accent_button.h"
#include "ui/edit_pencil.h"
#include "ui/font_faces.h"
#include "ui/link_chips.h"
#include "ui/link_text.h"
#include "ui/look_scope.h"
#include "ui/palette_ground.h"
#include "ui/styled_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Rel = GSFont::TextStyle;
const GSFont pageTitleStyle = GSFont::title;
const GSFont pageTagStyle = GSFontStyles::monoStyle(10.5, Rel::caption2, 0.09);
const GSFont pageFactStyle = GSFontStyles::monoStyle(11, Rel::caption);
const GSFont pageSmallLabelStyle = GSFontStyles::monoStyle(9.5, Rel::caption2, 0.09);
const GSFont pageFigureStyle = GSFontStyles::monoStyle(22, Rel::title2);
const GSFont pageDescriptionStyle = GSFontStyles::sansStyle(13, Rel::callout, 1.55);
const GSFont pageButtonStyle = GSFontStyles::semiStyle(11, Rel::caption);

const QColor pageAmber(232, 160, 32);

// In unscaled units: updateDescription() multiplies it by the text scale, so a scale of 1.5 gives
// 1140.
constexpr double descriptionMaxWidth = 760;
// Counted in seconds, like the logged time it is compared with: 59 logged seconds show no hours
// figure, 60 do.
constexpr qint64 hoursShownFrom = 60;
// These three are private use code points, which draw as icons only in a face that maps them.
const QChar codeGlyph(0xf121);
const QChar stackGlyph(0xf5fd);
const QChar branchGlyph(0xf126);
const GSFont branchGlyphStyle{QString::fromLatin1(FontFaces::iconSolid), 10, false, 0, std::nullopt, Rel::caption};

// Empties a layout but keeps the layout itself for refilling. Everything in it is deleted, so a
// pointer to a widget made by a fill method must not be held past the next refresh.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Refreshes run from the event loop, never inside a handler of these
        // widgets, so they can go at once.
        delete item->widget();
        // Deleting a layout does not delete the widgets it arranges, so a nested one is emptied
        // first. The item is then that layout itself and goes with the delete below; a stretch has
        // neither widget nor layout.
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

// Made without a parent: the layout it is added to gives it one. The fixed policy keeps it at its
// text's size, so a label that should give way, like the project's name, has to change the policy
// afterwards.
StyledLabel* label(const QString& text, const GSFont& style, StyledLabel::Colour colour)
{
    auto* made = new StyledLabel(text, style, std::move(colour));
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

// A figure over its caption, aligned trailing.
QWidget* figureBlock(const QString& figure, const QString& caption, const QString& name)
{
    // The block carries the given object name and the figure the same name with "Value" added, so
    // "tasks" holds a "tasksValue".
    auto* block = new QWidget;
    block->setObjectName(name);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* value = label(figure, pageFigureStyle, StyledLabel::role(&Palette::ink));
    value->setObjectName(name + QStringLiteral("Value"));
    layout->addWidget(value, 0, Qt::AlignRight);
    layout->addWidget(label(caption, pageSmallLabelStyle, StyledLabel::role(&Palette::dim)), 0, Qt::AlignRight);
    return block;
}

} // namespace

// Builds the frame with empty layouts for the parts that vary, then the board, then the
// connections, and ends with a first refresh. The saver is a child of the page, so it is still
// there when the destructor's body flushes it.
ProjectDetailView::ProjectDetailView(AppState& state, ModelContext& context, const BoardMaker& makeBoard,
                                     QUuid projectID, Back back, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_projectID(projectID), m_back(back),
      m_opener(LinkRouting::opener(state)), m_saver(new DescriptionSaver(context, projectID, this))
{
    setObjectName(QStringLiteral("projectPage"));
    QVBoxLayout* column = PaletteGround::fillPage(*this, &Palette::bg);
    // The widgets of the page are parented to the ground that fillPage() laid under the column,
    // not to the page itself.
    QWidget* background = column->parentWidget();

    auto* header = new QHBoxLayout;
    header->setContentsMargins(30, 22, 30, 20);
    header->setSpacing(20);
    column->addLayout(header);

    if (m_back == Back::shown) {
        auto* backHolder = new QVBoxLayout;
        backHolder->setContentsMargins(0, 4, 0, 0);
        auto* backButton = new BackButton(rawText(m_state.place().benchView()), background);
        connect(backButton, &KitButton::clicked, this, [this] { m_state.closeProject(); });
        // The button names the view it leads back to, so its text follows that view while the page
        // is open. With the button as context, the connection ends when the button goes.
        connect(&m_state.place(), &BenchPlace::benchViewChanged, backButton,
                [this, backButton] { backButton->setDestination(rawText(m_state.place().benchView())); });
        backHolder->addWidget(backButton);
        backHolder->addStretch(1);
        header->addLayout(backHolder);
    }

    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    // Kept as a member, like the facts, figures and icons layouts, since every refresh clears and
    // refills it.
    m_titleLine = new QHBoxLayout;
    m_titleLine->setSpacing(12);
    left->addLayout(m_titleLine);
    m_factsRow = new QWidget(background);
    m_factsRow->setObjectName(QStringLiteral("factsRow"));
    m_facts = new QHBoxLayout(m_factsRow);
    m_facts->setContentsMargins(0, 0, 0, 0);
    m_facts->setSpacing(10);
    left->addWidget(m_factsRow);

    m_description = new QPlainTextEdit(background);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    // Tab goes on to the page's board, as it does from every form's notes.
    m_description->setTabChangesFocus(true);
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->document()->setDocumentMargin(0);
    // The field grows to four lines at most; longer text scrolls.
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_description->viewport()->setAutoFillBackground(false);
    m_description->setAutoFillBackground(false);
    // The filter lets the page see the field lose the focus without a subclass of the editor.
    m_description->installEventFilter(this);
    // This signal also comes when the text is set by code, which is why updateDescription() blocks
    // it.
    connect(m_description, &QPlainTextEdit::textChanged, this, &ProjectDetailView::descriptionEdited);
    left->addWidget(m_description);
    m_links = new LinkChips(background);
    // Reads m_opener at the time of the click, so an opener set later applies without connecting
    // again.
    m_links->setOpenUrl([this](const QUrl& url) { m_opener.open(url); });
    left->addWidget(m_links);
    left->addStretch(1);
    header->addLayout(left, 1);

    header->addSpacing(20);

    auto* right = new QVBoxLayout;
    right->setSpacing(14);
    m_figures = new QHBoxLayout;
    m_figures->setSpacing(22);
    right->addLayout(m_figures);
    m_iconsRow = new QWidget(background);
    m_icons = new QHBoxLayout(m_iconsRow);
    m_icons->setContentsMargins(0, 0, 0, 0);
    m_icons->setSpacing(18);
    right->addWidget(m_iconsRow, 0, Qt::AlignRight);
    right->addStretch(1);
    header->addLayout(right);

    // The project's task board takes the rest of the page; a project already
    // gone from the store has none.
    if (Project* project = fetchProject(projectID, context))
        column->addWidget(makeBoard(*project, background), 1);
    else
        column->addStretch(1);

    // Starting a timer that is already waiting restarts it, so ten changes in one turn still lead
    // to one refresh.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ProjectDetailView::refresh);
    // QTimer::start is overloaded; this picks the one without an argument, which keeps the
    // interval of zero.
    connect(&m_context, &ModelContext::changed, &m_refreshTimer, qOverload<>(&QTimer::start));
    connect(&m_state.wide().serviceWatch(), &ServiceWatch::statesChanged, &m_refreshTimer, qOverload<>(&QTimer::start));
    // Called directly, so the page is filled before it is first shown. The rollups are still empty
    // here, and the stack icon can come with setRollups().
    refresh();
}

ProjectDetailView::~ProjectDetailView()
{
    leave();
}

void ProjectDetailView::setRollups(QHash<QString, ProjectRollup> rollups)
{
    // Unchanged rollups, as the bench hands over to a view it has just made, leave it as drawn.
    if (rollups == m_rollups)
        return;
    m_rollups = std::move(rollups);
    m_refreshTimer.start();
}

void ProjectDetailView::setAddressOpener(AddressOpener opener)
{
    m_opener = std::move(opener);
}

void ProjectDetailView::flushPendingEdits()
{
    m_saver->flush();
}

// A changed look needs a refresh because the description's font, colours, width and height are set
// by hand from it. The event still goes on to the base class.
bool ProjectDetailView::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        m_refreshTimer.start();
    return KitWidget::event(event);
}

bool ProjectDetailView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_description && event->type() == QEvent::FocusOut) {
        // Written at once, without waiting for the typing to pause. The event is not swallowed, so
        // the editor handles its own loss of focus as usual.
        m_saver->flush();
        // An emptied description stays while it is being typed in and goes
        // once the field is left.
        m_refreshTimer.start();
    }
    return KitWidget::eventFilter(watched, event);
}

void ProjectDetailView::refresh()
{
    // This run covers whatever a waiting timer was to show. It matters when refresh() is called
    // directly.
    m_refreshTimer.stop();
    Project* project = fetchProject(m_projectID, m_context);
    // A project gone from the store leaves the page as it was last drawn.
    if (!project)
        return;
    fillTitleLine(*project);
    fillFacts(*project);
    updateDescription(*project);
    fillFigures(*project);
}

void ProjectDetailView::fillTitleLine(Project& project)
{
    clearLayout(m_titleLine);
    auto* name = label(project.name(), pageTitleStyle, StyledLabel::role(&Palette::ink));
    name->setObjectName(QStringLiteral("projectName"));
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    name->setElide(Qt::ElideRight);
    // The name may shrink to 160 but no further, and a shorter one not at all: a name 90 wide
    // keeps 90, one 400 wide can be elided down to 160.
    name->setMinimumWidth(std::min(name->sizeHint().width(), 160));
    m_titleLine->addWidget(name, 0, Qt::AlignBottom);
    StyledLabel::Colour categoryColour = StyledLabel::role(&Palette::dim);
    // The hue is copied into the function, which is called later with the look to draw in. It
    // therefore holds no pointer to a category that could be deleted meanwhile.
    if (const Category* category = project.category())
        categoryColour = [hue = category->hue()](const Look& look) {
            return look.theme == Theme::light ? hue.light : hue.dark;
        };
    auto* category = label(project.categoryName(), pageTagStyle, categoryColour);
    category->setObjectName(QStringLiteral("projectCategory"));
    m_titleLine->addWidget(category, 0, Qt::AlignBottom);
    auto* stage = label(rawText(project.stage()).toUpper(), pageTagStyle, StyledLabel::role(&Palette::dim));
    stage->setObjectName(QStringLiteral("projectStage"));
    m_titleLine->addWidget(stage, 0, Qt::AlignBottom);
    auto* pencil = new EditPencil(13);
    pencil->setObjectName(QStringLiteral("editPencil"));
    connect(pencil, &KitButton::clicked, this, [this] { m_state.modals().setEditingProjectID(m_projectID); });
    m_titleLine->addWidget(pencil, 0, Qt::AlignBottom);
    m_titleLine->addStretch(1);
}

void ProjectDetailView::fillFacts(Project& project)
{
    clearLayout(m_facts);
    // The whole row goes for a project that does not link to GitHub, its service chips included.
    // The layout was cleared first, so no old chips wait in the hidden row.
    m_factsRow->setVisible(project.linksToGitHub());
    if (!project.linksToGitHub())
        return;
    const RemoteSource* remote = project.remote();
    // A remote marked as deleted counts as none. This branch ends the row after the connect
    // button, so no branch, cached mark or service chips follow.
    if (!remote || remote->isDeleted()) {
        auto* missing = new FactChip(QStringLiteral("NO REPO"), StyledLabel::role(&Palette::dim), FactChip::Dot::ring,
                                     StyledLabel::role(&Palette::dim), FactChip::Ground::dashed);
        missing->setObjectName(QStringLiteral("noRepoPill"));
        // The chip is a button by type but states a fact here, so mouse events pass it by.
        missing->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_facts->addWidget(missing);
        auto* connectRepo = new AccentButton(QStringLiteral("Connect Repo"), pageButtonStyle, 12, 6, 5);
        connectRepo->setObjectName(QStringLiteral("connectRepo"));
        connect(connectRepo, &KitButton::clicked, this,
                [this] { m_state.modals().setRepoPickerProjectID(m_projectID); });
        m_facts->addWidget(connectRepo);
        m_facts->addStretch(1);
        return;
    }
    auto* pill = new FactChip(remote->fullName(), StyledLabel::role(&Palette::accent), FactChip::Dot::filled,
                              StyledLabel::role(&Palette::accent), FactChip::Ground::chip);
    pill->setObjectName(QStringLiteral("repoPill"));
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_facts->addWidget(pill);

    if (!remote->cachedDefaultBranch().isEmpty()) {
        auto* branch = new QWidget;
        branch->setObjectName(QStringLiteral("defaultBranch"));
        branch->setToolTip(QStringLiteral("The default branch — what a merge lands on"));
        auto* row = new QHBoxLayout(branch);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        // The branch mark: the icon face's branch, as the text faces have no "⑂".
        row->addWidget(label(QString(branchGlyph), branchGlyphStyle, StyledLabel::role(&Palette::dim)));
        row->addWidget(label(remote->cachedDefaultBranch(), pageFactStyle, StyledLabel::role(&Palette::ink2)));
        const std::optional<QString> checksRaw = remote->cachedDefaultBranchChecksRaw();
        // Two ways to have no dot: no checks were read, or their raw text matches no CIState. The
        // branch name shows in both cases.
        if (const std::optional<CIState> checks = checksRaw ? fromRawText<CIState>(*checksRaw) : std::nullopt) {
            auto* dot = new CIDot(*checks, 6);
            dot->setObjectName(QStringLiteral("branchChecks"));
            // The tooltip names the commit by the first seven characters of its ID.
            dot->setToolTip(checksText(*checks) + QStringLiteral(" at ") + remote->cachedDefaultBranchOid().left(7));
            row->addWidget(dot);
        }
        m_facts->addWidget(branch);
    }
    // Staleness is judged against the clock when the row is filled, so the mark comes or goes with
    // a refresh.
    if (remote->isStale(QDateTime::currentDateTimeUtc())) {
        auto* cached = label(QStringLiteral("CACHED"), pageSmallLabelStyle, StyledLabel::fixed(pageAmber));
        cached->setObjectName(QStringLiteral("cachedMark"));
        // The tooltip needs the mouse events, so the label must not let them through.
        cached->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        cached->setToolTip(QStringLiteral("Showing what was last read — the most recent refresh did not get through"));
        m_facts->addWidget(cached);
    }
    const QHash<QString, ServiceState>& states = m_state.wide().serviceWatch().states();
    for (const TavrinService* service : projectServices(project, m_context)) {
        const QString name = ServiceDef::forID(service->serviceID()).name;
        // A service the watch has no state for gets no level, which gives a dim dot and the "not
        // checked yet" tooltip.
        const auto state = states.constFind(service->serviceID());
        const std::optional<ServiceIndicator> level =
            state == states.cend() ? std::nullopt : std::optional(state->indicator);
        auto* chip = new FactChip(name, StyledLabel::role(&Palette::ink2), FactChip::Dot::filled,
                                  level ? StyledLabel::fixed(color(*level)) : StyledLabel::role(&Palette::dim),
                                  FactChip::Ground::chip);
        chip->setObjectName(QStringLiteral("serviceChip"));
        QString help = name + QStringLiteral(": not checked yet");
        if (level) {
            // A level exists only when the state was found, so the iterator can be read here. With
            // its single argument, label() is not this file's helper but the overload that words
            // an indicator.
            help = name + QStringLiteral(": ") + label(*level).toLower();
            if (!state->detail.isEmpty())
                help += QStringLiteral(" — ") + state->detail;
        }
        chip->setToolTip(help);
        connect(chip, &KitButton::clicked, this, [this] { showInStack(TavrinTab::services); });
        m_facts->addWidget(chip);
    }
    m_facts->addStretch(1);
}

void ProjectDetailView::updateDescription(Project& project)
{
    // Text typed but not yet written wins over the stored one; otherwise a refresh between two
    // writes would bring back the older description.
    const QString text = m_saver->pending().value_or(project.detail());
    const bool editing = m_description->hasFocus();
    m_description->setVisible(editing || !text.trimmed().isEmpty());
    // The text is never replaced while the user is in the field, since setPlainText() would reset
    // the cursor and the undo history. Outside it, equal text is left alone too.
    if (!editing && m_description->toPlainText() != text) {
        // Without the block, setting the text would run descriptionEdited() and hand the stored
        // text to the saver as if it had been typed.
        const QSignalBlocker block(m_description);
        m_description->setPlainText(text);
    }
    const Look current = look();
    const GSFontModifier style{pageDescriptionStyle, current.textScale};
    m_description->setFont(style.font());
    QPalette colours = m_description->palette();
    colours.setColor(QPalette::Text, current.palette.ink2);
    colours.setColor(QPalette::Base, Qt::transparent);
    m_description->setPalette(colours);
    m_description->setMaximumWidth(int(descriptionMaxWidth * current.textScale));
    // Two to four lines, as many as the text takes.
    const int width = std::max(100, std::min(m_description->width(), int(descriptionMaxWidth * current.textScale)));
    // The text is measured at the field's present width, held between 100 and the scaled maximum.
    // At a scale of 1.25 the maximum is 950: a field 640 wide is measured at 640, and one that has
    // no real width yet at 100 or more.
    m_description->setFixedHeight(growingTextHeight(text, style, width, 2, 4));
    m_links->setUrls(LinkText::links(text));
}

// Runs on each edit. The link chips follow the typing at once, while the field's height and
// visibility wait for the next refresh.
void ProjectDetailView::descriptionEdited()
{
    m_saver->edit(m_description->toPlainText());
    m_links->setUrls(LinkText::links(m_description->toPlainText()));
}

// Fills the figures and the icons below them, two layouts cleared separately. The task count is
// shown even when no hours are.
void ProjectDetailView::fillFigures(Project& project)
{
    clearLayout(m_figures);
    const double seconds = project.loggedSeconds(QDateTime::currentDateTimeUtc());
    if (seconds >= hoursShownFrom)
        m_figures->addWidget(
            figureBlock(TimeKeeper::formatHoursMinutes(seconds), QStringLiteral("HOURS"), QStringLiteral("hours")));
    m_figures->addWidget(figureBlock(project.taskCountText(), QStringLiteral("TASKS DONE"), QStringLiteral("tasks")));

    clearLayout(m_icons);
    const RemoteSource* remote = project.remote();
    const bool hasRemote = remote && !remote->isDeleted();
    const std::optional<ProjectRollup> rollup = ProjectRollup::forProject(m_rollups, project);
    // With neither a remote nor a rollup the row is hidden, so it takes no room under the figures.
    m_iconsRow->setVisible(hasRemote || rollup);
    if (hasRemote) {
        auto* code = new HeaderIcon(codeGlyph, std::nullopt, std::nullopt,
                                    QStringLiteral("Open in Code — this project's checkout on this computer"));
        code->setObjectName(QStringLiteral("codeIcon"));
        connect(code, &KitButton::clicked, this, [this] {
            // Fetched at the click, as the project this refresh was given may have been deleted
            // since.
            if (Project* current = fetchProject(m_projectID, m_context))
                m_state.openInCode(*current);
        });
        m_icons->addWidget(code);
    }
    if (rollup) {
        // Updates of all three sizes count alike: 1 major, 2 minor and 3 patch make 6, the number
        // on the icon. At zero the icon has no number.
        const int behind = rollup->major + rollup->minor + rollup->patch;
        // The order decides: one blocked update makes it red whatever else is ready. Otherwise,
        // with 6 behind, 6 ready give green and 4 ready give slate. Nothing behind and nothing
        // ready is green as well, since 0 equals 0.
        const QColor hue = rollup->blocked >= 1      ? StackColor::stackRed
                           : behind == rollup->ready ? StackColor::stackGreen
                                                     : StackColor::stackSlate;
        auto* stack = new HeaderIcon(stackGlyph, behind >= 1 ? std::optional<qint64>(behind) : std::nullopt, hue,
                                     rollupSummaryText(*rollup));
        stack->setObjectName(QStringLiteral("stackIcon"));
        connect(stack, &KitButton::clicked, this, [this] { showInStack(TavrinTab::projects); });
        m_icons->addWidget(stack);
    }
}

// Shared by the service chips and the stack icon, which differ only in the tab. It closes the
// modals and the open project, then selects the dashboard and the tab in it.
void ProjectDetailView::showInStack(TavrinTab tab)
{
    m_state.closeModals();
    m_state.place().setOpenProjectID(std::nullopt);
    m_state.place().setBenchSection(BenchSection::dashboard);
    m_state.place().setTavrinTab(tab);
}

void ProjectDetailView::leave()
{
    if (m_left)
        return;
    // Set before the flush and the save, so a call that comes back here while they run returns at
    // once.
    m_left = true;
    m_saver->flush();
    // Fetched after the flush. A project that is gone or has nothing unseen needs no save here.
    Project* project = fetchProject(m_projectID, m_context);
    if (!project || !project->hasUnseen())
        return;
    project->markSeen();
    (void)saveBench(m_context);
}

#include "moc_project_detail_view.cpp"
