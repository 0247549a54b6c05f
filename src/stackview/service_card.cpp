/*
 * Shows one watched platform as a button that can also be dragged onto another card. showPlatform
 * sets the row, level and words; paintEvent then tints the ground from that level. The card holds
 * no drag state beyond the point of the press: the shared screen state knows which platform is
 * being dragged, and the cards report to it in the order startDrag, dragEntered, drop, cancelDrag.
 * Moves by keyboard leave as a signal instead.
 */
#include "stackview/service_card.h"

#include "stack/stack_color.h"
#include "stackview/tavrin_services_state.h"
#include "ui/colour_dot.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Cream reads on the level's tint over a dark ground; over a light one it
// would vanish, so the light look takes its own ink.
QColor cardInk(const Look& look)
{
    return look.theme == Theme::dark ? StackColor::stackPaper : look.palette.ink;
}

} // namespace

ServiceCard::ServiceCard(TavrinServicesState& screen, const ServiceSnapshot& snapshot, QWidget* parent)
    : KitButton(parent), m_screen(screen), m_snapshot(snapshot),
      m_name(new StyledLabel({}, GSFont::subheading, cardInk, this)),
      m_dot(new ColourDot(12, StyledLabel::fixed(color(ServiceIndicator::unknown)), this)),
      m_label(new StyledLabel({}, GSFont::figureSmall, StyledLabel::fixed(color(ServiceIndicator::unknown)), this)),
      m_detail(new StyledLabel({}, GSFont::small, cardInk, this))
{
    setObjectName(u"serviceCard"_s);
    setToolTip(u"Click for incidents and projects"_s);
    // Settled once here: a card built while the screen has a projects value takes no drops for its
    // whole life.
    setAcceptDrops(!screen.projects().has_value());
    m_name->setElide(Qt::ElideRight);
    m_detail->setWrapping(0);
    m_detail->setObjectName(u"serviceDetail"_s);
    m_label->setObjectName(u"serviceLevel"_s);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(m_name);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* dotColumn = new QVBoxLayout;
    dotColumn->setContentsMargins(0, 3, 0, 0);
    dotColumn->addWidget(m_dot);
    dotColumn->addStretch(1);
    row->addLayout(dotColumn);
    auto* words = new QVBoxLayout;
    words->setSpacing(3);
    words->addWidget(m_label);
    words->addWidget(m_detail);
    row->addLayout(words, 1);
    column->addLayout(row);
    // Takes up the spare height when the grid makes this card as tall as a taller neighbour, so
    // the words stay at the top.
    column->addStretch(1);
    setMinimumHeight(minimumHeight);
    // The level stays unknown until the owner calls showPlatform with a state.
    showPlatform(snapshot, std::nullopt);
}

void ServiceCard::showPlatform(const ServiceSnapshot& snapshot, const std::optional<ServiceState>& state)
{
    m_snapshot = snapshot;
    // Set before the texts and colours below, which all read it.
    m_level = state ? state->indicator : ServiceIndicator::unknown;
    const QString name = ServiceDef::forID(snapshot.serviceID).name;
    m_name->setText(name);
    setAccessibleName(name + u", "_s + label(m_level));
    m_dot->setColour(StyledLabel::fixed(color(m_level)));
    m_label->setText(label(m_level));
    m_label->setColour(StyledLabel::fixed(color(m_level)));
    const QString detail = state ? state->detail : QString();
    m_detail->setText(detail);
    // A hidden label takes no room in the layout, so an empty detail leaves no gap under the
    // level.
    m_detail->setVisible(!detail.isEmpty());
    // New words can change the height, so the parent is asked to lay out again; ServiceCardGrid
    // answers that request in its event().
    updateGeometry();
    update();
}

int ServiceCard::heightForWidth(int width) const
{
    return std::max(minimumHeight, layout()->totalHeightForWidth(width));
}

void ServiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    // Compared by id, so the card being dragged is the one drawn stronger.
    const bool lifted = m_screen.dragging() && m_screen.dragging()->id == m_snapshot.id;
    KitPainting::fillRounded(painter, shape, 16, StackColor::faded(color(m_level), lifted ? 0.32 : 0.18));
    QColor border = look().palette.rule;
    border.setAlphaF(lifted ? 1.0 : 0.4f);
    KitPainting::strokeRoundedInside(painter, shape, 16, border);
}

void ServiceCard::mousePressEvent(QMouseEvent* event)
{
    // A press of another button clears the point, so only the left button can begin a drag.
    m_pressedAt = event->button() == Qt::LeftButton ? std::optional(event->position().toPoint()) : std::nullopt;
    KitButton::mousePressEvent(event);
}

void ServiceCard::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 5
    // down makes 11 and starts the drag.
    if (m_pressedAt && m_screen.canDrag() &&
        (event->position().toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first, because the drag runs its own event loop and a later move must not start
        // a second one from the same press.
        m_pressedAt.reset();
        startDrag();
        return;
    }
    KitButton::mouseMoveEvent(event);
}

void ServiceCard::startDrag()
{
    // The state must know of the drag before it runs, since dragEnterEvent turns away a drag the
    // screen does not report.
    m_screen.startDrag(m_snapshot);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // dragEnterEvent only asks that there is text; which platform is moving comes from the screen
    // state, not from here.
    data->setText(m_snapshot.serviceID);
    drag->setMimeData(data);
    drag->setPixmap(grab().scaledToWidth(std::max(1, width() / 2), Qt::SmoothTransformation));
    const QPointer<TavrinServicesState> screen(&m_screen);
    // Blocks until the drag ends. A target card's dropEvent runs inside this call, so cancelDrag
    // below also follows a completed drop. The screen may be destroyed meanwhile, hence the
    // guarded pointer.
    drag->exec(Qt::MoveAction);
    // A drag let go anywhere but on a card changes nothing.
    if (screen)
        screen->cancelDrag();
    // The press that began the drag never ends in a click.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The point (-1, -1) lies outside the card.
    KitButton::mouseReleaseEvent(&release);
}

void ServiceCard::keyPressEvent(QKeyEvent* event)
{
    // Alt must be the only modifier: Alt with Shift goes on to the button like any other key.
    if (event->modifiers() == Qt::AltModifier && m_screen.canDrag()) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            Q_EMIT moveAsked(-1);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            Q_EMIT moveAsked(1);
            return;
        default:
            break;
        }
    }
    KitButton::keyPressEvent(event);
}

void ServiceCard::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_screen.dragging() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Remembered by the screen on entering, since drop() is later called without naming a target.
    m_screen.dragEntered(m_snapshot);
}

void ServiceCard::dragMoveEvent(QDragMoveEvent* event)
{
    // Set outright rather than taking the proposed action, as startDrag offers a move and nothing
    // else.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ServiceCard::dropEvent(QDropEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_screen.drop();
}

#include "moc_service_card.cpp"
