/*
 * Draws the services screen and turns clicks into calls on m_state, which holds what is shown.
 * Control runs in a loop: a button or card changes m_state, its changed signal calls showState(),
 * and that brings the header, content area, cards and overlay in line with it. The widgets are
 * built once in the constructor, except the cards, which the grid asks for through a factory, and
 * the overlay, which is replaced when a different one is wanted.
 */
#include "stackview/tavrin_services_view.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "platform/calendar.h"
#include "stackview/add_service.h"
#include "stackview/service_card.h"
#include "stackview/service_card_grid.h"
#include "stackview/signed_out_stack.h"
#include "stackview/stack_empty_state.h"
#include "stackview/tool_button.h"
#include "ui/accent_button.h"
#include "ui/colour_dot.h"
#include "ui/gs_font.h"
#include "ui/hairline.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both code points lie in Unicode's private use area, so they draw as icons only in a font that
// assigns them one.
constexpr QChar plusGlyph(0xF067);
constexpr QChar checkAgainGlyph(0xF021);

} // namespace

// The environment is copied into m_state, not moved, because the body still reads its auth below.
// The header and overlay also read m_state, so it has to be ready before the widgets are built.
TavrinServicesView::TavrinServicesView(AppState& window, ModelContext& caches, AccountEnvironment environment,
                                       Hooks hooks, std::optional<QSet<QString>> projects, QWidget* parent)
    : KitWidget(parent), m_state(caches, window.wide().serviceWatch(), environment, std::move(projects)),
      m_hooks(std::move(hooks))
{
    setObjectName(u"servicesScreen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Hairline(Qt::Horizontal, this));

    // A refused order is said over the cards, where the drag was.
    m_failureRow = new QWidget(this);
    auto* failureRow = new QHBoxLayout(m_failureRow);
    failureRow->setContentsMargins(30, 12, 30, 0);
    m_failure = new StyledLabel({}, GSFont::small, StyledLabel::role(&Palette::danger), m_failureRow);
    m_failure->setObjectName(u"servicesFailure"_s);
    m_failure->setWrapping(0);
    failureRow->addWidget(m_failure);
    column->addWidget(m_failureRow);

    // This panel, the project note, the empty state and the scrolled grid all take the remaining
    // height with stretch 1. showState() makes exactly one of them visible, so they never share
    // it.
    m_signedOut = new SignedOutStack(*environment.auth, m_hooks.openSettings, this);
    column->addWidget(m_signedOut, 1);

    m_noneOnProject = new StyledLabel(u"No services on this project. Its card lists them, and adds more."_s,
                                      GSFont::small, StyledLabel::role(&Palette::dim), this);
    m_noneOnProject->setObjectName(u"servicesNoneOnProject"_s);
    m_noneOnProject->setWrapping(0);
    m_noneOnProject->setAlignment(Qt::AlignCenter);
    m_noneOnProject->setContentsMargins(24, 0, 24, 0);
    column->addWidget(m_noneOnProject, 1);

    m_empty = makeEmptyState();
    column->addWidget(m_empty, 1);

    // The handlers ask the card for its snapshot when they run and do not capture the one it was
    // made with, since showState() can give a card a newer snapshot through showPlatform().
    m_grid = new ServiceCardGrid([this](const ServiceSnapshot& snapshot, QWidget* parent) {
        auto* card = new ServiceCard(m_state, snapshot, parent);
        connect(card, &KitButton::clicked, this, [this, card] { m_state.open(card->snapshot().id); });
        connect(card, &ServiceCard::moveAsked, this, [this, card](int step) { moveCard(card->snapshot(), step); });
        return card;
    });
    m_scroll = new QuietScroll(this);
    m_scroll->setObjectName(u"servicesGrid"_s);
    m_scroll->setContent(m_grid);
    column->addWidget(m_scroll, 1);

    // The first showState() is called by hand, as no signal has arrived yet to fill the widgets.
    // It must come last, because it uses the header, panels, grid and failure row made above.
    connect(&m_state, &TavrinServicesState::changed, this, &TavrinServicesView::showState);
    showState();
}

TavrinServicesView::~TavrinServicesView() = default;

// The background colour is read from the look on each paint, not stored.
void TavrinServicesView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.bg);
}

QWidget* TavrinServicesView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(30, 14, 30, 14);
    row->setSpacing(12);
    m_worstDot = new ColourDot(9, StyledLabel::fixed(color(ServiceIndicator::unknown)), header);
    m_worstDot->setObjectName(u"servicesWorst"_s);
    row->addWidget(m_worstDot);
    m_title = new StyledLabel({}, GSFont::bodyCompact, StyledLabel::role(&Palette::ink2), header);
    m_title->setObjectName(u"servicesTitle"_s);
    row->addWidget(m_title);
    row->addStretch(1);
    m_checked = new StyledLabel({}, GSFont::label, StyledLabel::role(&Palette::dim), header);
    m_checked->setObjectName(u"servicesChecked"_s);
    row->addWidget(m_checked);
    // A screen narrowed to projects gets no add button, which is why showState() tests m_add
    // before using it. Elsewhere the button toggles: a second click closes the adding overlay.
    if (!m_state.projects()) {
        m_add = new ToolButton(plusGlyph, u"Watch another platform"_s, header);
        m_add->setObjectName(u"servicesAdd"_s);
        connect(m_add, &KitButton::clicked, this, [this] { m_state.setAdding(!m_state.adding()); });
        row->addWidget(m_add);
    }
    m_check = new ToolButton(checkAgainGlyph, {}, header);
    m_check->setObjectName(u"servicesCheck"_s);
    connect(m_check, &KitButton::clicked, this, [this] { m_state.watch().check(); });
    row->addWidget(m_check);
    return header;
}

QWidget* TavrinServicesView::makeEmptyState()
{
    return StackEmptyState{
        .name = u"servicesEmpty"_s,
        .title = u"No services watched."_s,
        .note = u"Watch a platform and Tavrin checks its status page, here and on the projects that use it."_s,
        .action = u"Watch a platform"_s,
        .actionName = u"servicesWatchFirst"_s}
        .make([this] { m_state.setAdding(true); }, this);
}

QList<ServiceCard*> TavrinServicesView::cards() const
{
    return m_grid->cards();
}

// Sets every widget from m_state without asking what changed, so it can run after any signal, in
// any number. A new piece of state shown on this screen has to be applied here to follow later
// changes.
void TavrinServicesView::showState()
{
    // Nothing watched is no state of health: the dot stays neutral.
    m_worstDot->setColour(m_state.shown().isEmpty() ? StyledLabel::role(&Palette::dim)
                                                   : StyledLabel::fixed(color(m_state.worst())));
    m_title->setText(m_state.title());
    const std::optional<QString> checked = m_state.checkedText(QDateTime::currentDateTimeUtc(), Calendar::current());
    m_checked->setText(checked.value_or(QString()));
    m_checked->setVisible(checked.has_value());
    if (m_add)
        m_add->setActive(m_state.adding());
    // The button is disabled and spins while a check runs, so it cannot ask for another meanwhile.
    // The watch's own signal, passed on by m_state, brings it back when the check ends.
    const bool checking = m_state.watch().isChecking();
    m_check->setHelp(checking ? u"Checking…"_s : u"Check every status page again"_s);
    m_check->setSpinning(checking);
    m_check->setEnabled(!checking);

    const auto content = m_state.content();
    m_signedOut->setVisible(content == TavrinServicesState::Content::signedOut);
    m_noneOnProject->setVisible(content == TavrinServicesState::Content::noneOnProject);
    m_empty->setVisible(content == TavrinServicesState::Content::empty);
    m_scroll->setVisible(content == TavrinServicesState::Content::grid);
    // The grid is updated even while hidden, so an emptied list reaches it too. During a drag
    // shown() is the pending order, which is how the cards move before anything is written.
    m_grid->setPlatforms(m_state.shown(), [this](ServiceCard& card, const ServiceSnapshot& snapshot) {
        card.showPlatform(snapshot, m_state.stateOf(snapshot));
    });
    const std::optional<QString>& failure = m_state.failure();
    m_failure->setText(failure.value_or(QString()));
    m_failureRow->setVisible(failure.has_value());
    showOverlay();
}

void TavrinServicesView::showOverlay()
{
    const TavrinServicesState::Overlay wanted = m_state.overlay();
    const std::optional<ServiceSnapshot> platform = m_state.opened();
    const std::optional<QUuid> platformID = platform ? std::optional(platform->id) : std::nullopt;
    // The changed signal also comes from drags and checks, and rebuilding each time would throw
    // away an overlay in use. Only its kind and platform are compared: going from one platform to
    // another replaces it, while a new health state for the same platform does not.
    if (m_overlay && wanted == m_overlayShown && platformID == m_overlayPlatform)
        return;
    // The request to close can come from the overlay's own callback, through m_state and back to
    // here. Deleting it at once would destroy a widget whose code is still running, so deletion
    // waits for the event loop.
    if (m_overlay)
        m_overlay->deleteLater();
    m_overlay = nullptr;
    m_overlayShown = wanted;
    m_overlayPlatform = platformID;
    switch (wanted) {
    case TavrinServicesState::Overlay::platform:
        // overlay() answers platform only when opened() has a value, so platform is set here.
        // Without a hook no overlay is made.
        if (m_hooks.platformOverlay)
            m_overlay = m_hooks.platformOverlay(
                *platform, m_state.stateOf(*platform), [this] { m_state.closeOpened(); }, this);
        break;
    case TavrinServicesState::Overlay::adding:
        // The list of unwatched platforms is taken once, when the overlay opens.
        m_overlay = new AddService(
            m_state.environment(), m_state.unwatched(), [this] { m_state.setAdding(false); }, this);
        break;
    case TavrinServicesState::Overlay::none:
        break;
    }
    if (m_overlay)
        m_overlay->show();
}

// Moves a card by step places without a pointer, using the same three calls as a drag. While
// dragging is not allowed, startDrag() does nothing and the other two return at once, as no drag
// is under way.
void TavrinServicesView::moveCard(const ServiceSnapshot& snapshot, int step)
{
    const QList<ServiceSnapshot> platforms = m_state.shown();
    const auto at = std::ranges::find(platforms, snapshot.id, &ServiceSnapshot::id);
    // In A B C, B with step 1 has next 2 and lands on C, giving A C B. C with step 1 has next 3,
    // which is past the end, so nothing moves; the ends do not wrap round.
    const qsizetype next = (at - platforms.begin()) + step;
    if (at == platforms.end() || next < 0 || next >= platforms.size())
        return;
    // One place, as a drag onto the neighbour would move it, written once.
    m_state.startDrag(snapshot);
    // platforms is a copy taken before the drag began, so next still points at the same neighbour
    // after startDrag() has signalled a change.
    m_state.dragEntered(platforms[next]);
    m_state.drop();
}

#include "moc_tavrin_services_view.cpp"
