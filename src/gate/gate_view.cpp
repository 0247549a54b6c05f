/*
 * Lays out the header over three columns and keeps places in the side column that setSection and
 * setBottomBlock fill afterwards. The view holds no reading state: keys become calls on
 * GateViewState, whose changed signal leads back to refreshSections. A section shows when two
 * things agree, that sectionApplies accepts it for this change and that its own widget has not
 * hidden itself. The view takes the keyboard focus when shown and when the state asks for it.
 */
#include "gate/gate_view.h"

#include "gate/gate_diff_column.h"
#include "gate/gate_files_column.h"
#include "gate/gate_header.h"
#include "gate/gate_view_state.h"
#include "model/review_record.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/palette_ground.h"
#include "ui/quiet_scroll.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr double filesColumnWidth = 280;
constexpr double sideColumnWidth = 310;

// This order is the order of the places in the layout. The constructor and refreshSections both
// walk this list, so a section missing from it would get no place and never be shown by the rules.
constexpr std::array gateSections{GateView::Section::read,        GateView::Section::notes,
                                  GateView::Section::checklist,   GateView::Section::dependencyBrief,
                                  GateView::Section::checks,      GateView::Section::commits,
                                  GateView::Section::description, GateView::Section::cooling};

} // namespace

GateView::GateView(GateViewState& state, AddressOpener opener, QWidget* parent) : KitWidget(parent), m_state(state)
{
    setObjectName(u"gateView"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* background = new PaletteGround(&Palette::bg, 0, this);
    page->addWidget(background);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new GateHeader(m_state, std::move(opener), background);
    column->addWidget(m_header);
    column->addWidget(new Hairline(Qt::Horizontal, background));

    // The body's ground shows as the rules between its columns.
    auto* body = new PaletteGround(&Palette::rule, 0, background);
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    // The one-pixel gap is what lets the ground through; with no spacing the rules would be gone.
    columns->setSpacing(1);
    column->addWidget(body, 1);

    auto* filesGround = new PaletteGround(&Palette::col, 0, body);
    auto* filesHolder = new QVBoxLayout(filesGround);
    filesHolder->setContentsMargins(0, 0, 0, 0);
    m_files = new GateFilesColumn(m_state, filesGround);
    filesHolder->addWidget(m_files);
    columns->addWidget(filesGround);

    m_diff = new GateDiffColumn(m_state, body);
    columns->addWidget(m_diff, 1);

    m_side = new PaletteGround(&Palette::col, 0, body);
    m_side->setObjectName(u"gateSideColumn"_s);
    auto* side = new QVBoxLayout(m_side);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    auto* scroll = new QuietScroll(m_side);
    scroll->setObjectName(u"gateSideScroll"_s);
    auto* sections = new QWidget;
    m_sectionsLayout = new QVBoxLayout(sections);
    m_sectionsLayout->setContentsMargins(18, 18, 18, 18);
    m_sectionsLayout->setSpacing(20);
    // Each section's place is held until its widget is set.
    for (Section section : gateSections) {
        auto* place = new QWidget(sections);
        place->hide();
        m_sections.insert(section, place);
        m_sectionsLayout->addWidget(place);
    }
    // Stands after all the places and takes the spare height. Sections are inserted at the index
    // of their place, so they stay above it.
    m_sectionsLayout->addStretch(1);
    scroll->setContent(sections);
    side->addWidget(scroll, 1);
    side->addWidget(new Hairline(Qt::Horizontal, m_side));
    m_bottomLayout = new QVBoxLayout;
    m_bottomLayout->setContentsMargins(18, 18, 18, 18);
    m_bottomLayout->setSpacing(11);
    m_bottom = new QWidget(m_side);
    m_bottomLayout->addWidget(m_bottom);
    side->addLayout(m_bottomLayout);
    columns->addWidget(m_side);

    connect(&m_state, &GateViewState::changed, this, &GateView::refreshSections);
    connect(&m_state, &GateViewState::focusRequested, this, [this](GateViewState::Focus focus) {
        if (focus == GateViewState::Focus::screen)
            setFocus(Qt::OtherFocusReason);
    });
    // Both calls need the columns and places made above, so they come last.
    applyColumnWidths();
    refreshSections();
}

// The new holder goes in at the old one's index, which moves the old one down by one until it is
// deleted. Checks, for example, stands at 4: the new holder takes 4, the old slips to 5 and then
// leaves, and the order is unchanged. Deleting the old holder also deletes the section widget
// still inside it, so pointers to a replaced section end here.
void GateView::setSection(Section section, QWidget* widget)
{
    QWidget* old = m_sections.value(section);
    const int index = m_sectionsLayout->indexOf(old);
    // The holder is shown and hidden by the rules of the side column; the
    // section inside may still hide itself when it has nothing to show.
    auto* holder = new QWidget(m_sectionsLayout->parentWidget());
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    m_sectionsLayout->insertWidget(index, holder);
    m_sections.insert(section, holder);
    // Lets the view hear when the section hides or shows itself, so that its holder can follow.
    widget->installEventFilter(this);
    delete old;
    LookScope::refresh(holder);
    refreshSections();
}

// The view takes ownership of the block and deletes the one before it, so the widget passed must
// not be the block already in place.
void GateView::setBottomBlock(QWidget* widget)
{
    widget->setParent(m_side);
    m_bottomLayout->addWidget(widget);
    delete m_bottom;
    m_bottom = widget;
    LookScope::refresh(widget);
}

// Judges by the change alone; whether the section's widget has something to show is asked
// separately in refreshSections.
bool GateView::sectionApplies(Section section) const
{
    const bool open = !m_state.isFinished();
    const GateSubject& subject = m_state.subject();
    switch (section) {
    case Section::read:
        return true;
    case Section::notes:
        // A finished change takes no new notes here, so the section stays only for notes already
        // in its record.
        return open || (m_state.record() && !m_state.record()->notes().isEmpty());
    case Section::checklist:
    case Section::dependencyBrief:
        return m_state.remote() != nullptr;
    case Section::checks: {
        const auto& pipeline = m_state.pipeline();
        // A list that is absent counts as a reason to show, unlike one that is present and empty.
        // Absent checks with empty deployments show the section; two empty lists hide it.
        return open && pipeline &&
               (!pipeline->checks || !pipeline->deployments || !pipeline->checks->isEmpty() ||
                !pipeline->deployments->isEmpty());
    }
    case Section::commits:
        return !subject.commits.isEmpty();
    case Section::description:
        return subject.body && !subject.body->trimmed().isEmpty();
    case Section::cooling:
        return m_state.coolingHours() >= 1 && open;
    }
    return false;
}

void GateView::refreshSections()
{
    for (Section section : gateSections) {
        QWidget* holder = m_sections.value(section);
        // A place with no section yet, or a section that hides itself, takes
        // no room and no spacing.
        const QList<QWidget*> held = holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // isVisibleTo asks about the section's own state. isVisible would also be false because
        // the holder is hidden, and a holder once hidden could then never come back.
        const bool shows = !held.isEmpty() && held.front()->isVisibleTo(holder);
        holder->setVisible(sectionApplies(section) && shows);
    }
}

bool GateView::eventFilter(QObject* watched, QEvent* event)
{
    // These events come when the section's own shown state is changed, not when its holder's is,
    // so the changes refreshSections makes to holders do not lead back here. The event itself is
    // only watched and goes on as usual.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        refreshSections();
    return KitWidget::eventFilter(watched, event);
}

void GateView::applyColumnWidths()
{
    const double scale = look().textScale;
    // The width is set on the ground around the files column, as that is what stands in the row of
    // columns.
    m_files->parentWidget()->setFixedWidth(int(filesColumnWidth * scale));
    m_side->setFixedWidth(int(sideColumnWidth * scale));
}

bool GateView::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        applyColumnWidths();
    return KitWidget::event(event);
}

void GateView::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    // Without the focus the arrow, space and merge keys would not reach this view until it was
    // clicked.
    setFocus(Qt::OtherFocusReason);
}

void GateView::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(*event))
        event->accept();
    else
        KitWidget::keyPressEvent(event);
}

bool GateView::handleKey(const QKeyEvent& event)
{
    // An open text field of the screen keeps its keys.
    if (m_state.isEditingText())
        return false;
    switch (event.key()) {
    // At the first or last file moveSelection returns false, so the key counts as unhandled and
    // goes on to the base class.
    case Qt::Key_Up:
        return m_state.moveSelection(-1);
    case Qt::Key_Down:
        return m_state.moveSelection(1);
    case Qt::Key_Space:
        // Consumed even with no file to mark.
        m_state.markReadAndAdvance();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and the keypad's Enter are treated alike. Pressed without Ctrl (Command on macOS,
        // where Qt maps it so), or while the rules forbid merging, they are left to the base
        // class.
        if (!event.modifiers().testFlag(Qt::ControlModifier) || !m_state.rules().canMerge())
            return false;
        // Handled even while a merge runs; the start itself then does nothing.
        m_state.startMerge();
        return true;
    default:
        return false;
    }
}

#include "moc_gate_view.cpp"
