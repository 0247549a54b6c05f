/*
 * Shows a small panel that goes from a busy bar to a list of branch names, a message that there
 * are none, or the reason they could not be loaded. The constructor draws the waiting state,
 * starts the load, and redraws when the answer arrives. Each redraw replaces the whole body
 * according to two optional members, then sizes the panel to fit. Clicks on names are caught by an
 * event filter on the rows, which recognises them by a dynamic property.
 */
#include "gate/base_picker.h"

#include "gate/retire_widget.h"
#include "ui/gs_font.h"
#include "ui/look_scope.h"
#include "ui/palette_ground.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const GSFont pickerTitleStyle = GSFontStyles::semiStyle(12, GSFont::TextStyle::caption);
const GSFont pickerBranchStyle = GSFontStyles::monoStyle(12, GSFont::TextStyle::caption);
constexpr double pickerWidth = 280;
constexpr int pickerListHeight = 220;
// Marks a label as a branch row and carries its name. `rebuild` sets it, and both `shownNames` and
// `eventFilter` rely on it to tell rows from other labels.
constexpr char pickerBranchProperty[] = "baseBranch";
} // namespace

BasePicker::BasePicker(Load load, std::function<void(const QString&)> choose, QWidget* parent)
    : KitWidget(parent), m_choose(std::move(choose))
{
    setObjectName(QStringLiteral("basePicker"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new PaletteGround(&Palette::col, 0, this);
    outer->addWidget(ground);
    m_layout = new QVBoxLayout(ground);
    m_layout->setContentsMargins(14, 14, 14, 14);
    m_layout->setSpacing(10);
    m_layout->addWidget(new StyledLabel(QStringLiteral("Merge into"), pickerTitleStyle,
                                        StyledLabel::role(&Palette::ink), ground));
    // Drawn before the load starts, so the busy bar is in place whether the answer comes later or
    // during the call itself.
    rebuild();
    // The answer is dropped when the picker closed before it came.
    load([self = QPointer(this)](Bases bases) {
        if (!self)
            return;
        // Exactly one of the two members is filled; until then both are empty, which `rebuild`
        // reads as still loading.
        if (bases)
            self->m_bases = std::move(*bases);
        else
            self->m_problem = std::move(bases.error());
        self->rebuild();
    });
}

QStringList BasePicker::shownNames() const
{
    QStringList names;
    if (!m_body)
        return names;
    // The search goes through all descendants, as the rows sit inside the scroll area. The hint
    // below the list is a label too, but lacks the property.
    for (const StyledLabel* label : m_body->findChildren<StyledLabel*>())
        if (label->property(pickerBranchProperty).isValid())
            names.append(label->text());
    return names;
}

bool BasePicker::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    // The names hear of a new look after the picker does: measure once they have.
    if (event->type() == LookScope::changeEventType())
        QTimer::singleShot(0, this, &BasePicker::fitToContent);
    return handled;
}

bool BasePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant branch = watched->property(pickerBranchProperty);
        auto* release = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // A release outside the row is no choice, so pressing a name and dragging off it cancels
        // the click.
        if (branch.isValid() && widget && widget->rect().contains(release->position().toPoint())) {
            // The picker may close, and go, while the choice is handled.
            const QString name = branch.toString();
            // Calls a local copy, since `m_choose` would be destroyed with the picker. Nothing
            // after the call may touch a member.
            const auto choose = m_choose;
            choose(name);
            return true;
        }
    }
    return KitWidget::eventFilter(watched, event);
}

void BasePicker::rebuild()
{
    // `m_body` is still null on the first call, so `retireWidget` is handed null then.
    retireWidget(m_body);
    m_body = new QWidget(m_layout->parentWidget());
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto wrapped = [this](const QString& text, QColor Palette::*colour) {
        auto* label = new StyledLabel(text, GSFont::smallPlus, StyledLabel::role(colour), m_body);
        label->setWrapping(0);
        return label;
    };
    // The problem must be tested first: after a failed load `m_bases` is empty as well, and the
    // next branch would show the busy bar for good.
    if (m_problem) {
        column->addWidget(wrapped(*m_problem, &Palette::ink2));
    } else if (!m_bases) {
        auto* busy = new QProgressBar(m_body);
        busy->setObjectName(QStringLiteral("basesLoading"));
        // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(60, 6);
        column->addWidget(busy);
    } else if (m_bases->isEmpty()) {
        column->addWidget(wrapped(QStringLiteral("There's no other branch to merge into."), &Palette::ink2));
    } else {
        auto* scroll = new QuietScroll(m_body);
        scroll->setObjectName(QStringLiteral("basesList"));
        auto* list = new QWidget;
        // `fitToContent` reaches this layout through the scroll area's widget to measure the rows,
        // so the list needs a layout of its own.
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        for (const QString& name : *m_bases) {
            auto* row = new StyledLabel(name, pickerBranchStyle, StyledLabel::role(&Palette::accent), list);
            row->setElide(Qt::ElideMiddle);
            // The click reads the full name from here, independent of how the label shortens it on
            // screen.
            row->setProperty(pickerBranchProperty, name);
            row->setCursor(Qt::PointingHandCursor);
            row->installEventFilter(this);
            rows->addWidget(row);
        }
        scroll->setContent(list);
        column->addWidget(scroll);
        column->addWidget(wrapped(QStringLiteral("The diff changes, so your read starts over. Your notes stay."),
                                  &Palette::dim));
    }
    m_layout->addWidget(m_body);
    LookScope::refresh(m_body);
    // Measured last, once the new body is in the layout and has been given its look.
    fitToContent();
}

void BasePicker::fitToContent()
{
    // The list is as high as its names, up to a limit, at the text scale in force.
    if (auto* scroll = m_body ? m_body->findChild<QuietScroll*>() : nullptr) {
        // Rows needing 90 pixels get 90, rows needing 300 get 220 and scroll. The other states
        // have no scroll area and skip this.
        scroll->setFixedHeight(std::min(pickerListHeight, scroll->widget()->layout()->sizeHint().height()));
    }
    // The width follows the text scale: at 1.25 it is 350. The height limit above is not scaled.
    setFixedWidth(int(pickerWidth * look().textScale));
    adjustSize();
    // When the picker sits inside another window, that window must shrink or grow with it.
    if (window() != this)
        window()->adjustSize();
}

#include "moc_base_picker.cpp"
