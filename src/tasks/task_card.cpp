/*
 * Draws one task card and turns input on it into actions. refresh() copies what is shown from the
 * task into members and forgets the measured layout; measure() then turns those members into boxes
 * for a given width. Painting, height, tool tips and the unseen dot read that one cached layout,
 * so they agree on where things are. The pencil, double click and keyboard only set IDs in the
 * modal state, the menu calls the clock, the app state or the model, and a drag is announced by a
 * signal. A changed title or badge appears only after the next refresh().
 */
#include "tasks/task_card.h"

#include "screenkit/card_ground.h"
#include "tasks/task_labels.h"
#include "tasks/task_modal_state.h"

#include "app/app_state.h"
#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/calendar.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"
#include "ui/card_chain.h"
#include "ui/edit_pencil.h"
#include "ui/font_faces.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/status_colors.h"
#include "ui/unseen_dot.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace GSFontStyles;

const GSFont titleStyle = sansStyle(12.5, Rel::callout, 1.4);
const GSFont noteStyle = sansStyle(11, Rel::caption, 1.4);
const GSFont kindStyle = GSFont::monoLines;
const GSFont badgeStyle = monoStyle(9.5, Rel::caption2);
const GSFont markStyle{QString::fromLatin1(FontFaces::iconSolid), 9, false, 0, std::nullopt, Rel::caption};

// Both characters lie in Unicode's private use area, so they have a shape only in the icon font of
// markStyle.
const QString filedGlyph = QString(QChar(0xF544));
const QString repeatGlyph = QString(QChar(0xF363));

constexpr double insetTop = 10, insetBottom = 10, insetLeading = 15, insetTrailing = 11;
constexpr double rowSpacing = 5, markSpacing = 6, badgeSpacing = 9, pencilRoom = 20;
constexpr double stripeWidth = 4, cornerRadius = 7, dotSize = 5, pencilSize = 13;
// Measuring and painting share these flags; with different ones the text would wrap differently
// from the height reserved for it.
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Counts the wrapped lines from the bounding height, then gives each the taller of the style's
// line height and the font's own spacing. With a spacing of 16 and a style height of 18, a bound
// of 32 is two lines and the result is 36. Empty text still counts as one line, and a width below
// 1 is raised to 1.
double wrappedHeight(const GSFontModifier& style, const QString& text, double width)
{
    const QFontMetricsF metrics(style.font());
    const QRectF bound = metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), wrapFlags, text);
    const double lines = std::max(1.0, std::round(bound.height() / metrics.lineSpacing()));
    const double line = style.style.lineHeight ? *style.style.lineHeight * style.scaledSize() : metrics.lineSpacing();
    return lines * std::max(line, metrics.lineSpacing());
}

} // namespace

TaskCard::TaskCard(AppState& state, ModelContext& context, TimeKeeper& clock, ProjectTask& task, Project& project,
                   QWidget* parent)
    : PressableCard(parent), m_state(state), m_context(context), m_clock(clock), m_task(task), m_project(project),
      m_id(task.id())
{
    // Made once every member is, as adding a child sends the card an event.
    m_unseenDot = new UnseenDot(dotSize, this);
    m_unseenDot->hide();
    // The fixed vertical policy with height-for-width makes a layout give the card the height its
    // text needs at that width, without stretching it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAcceptDrops(true);
    setObjectName(QStringLiteral("task-card"));
    // The dragged card fades, and comes back when the drag ends.
    connect(&m_state.drag(), &BenchDrag::draggingTaskIDChanged, this, qOverload<>(&QWidget::update));
}

QString TaskCard::repeatText(int days)
{
    return QStringLiteral("Repeats %1").arg(TaskLabels::repeatLabel(days).toLower());
}

void TaskCard::refresh(const QDateTime& now)
{
    m_title = m_task.title();
    m_note = m_task.note();
    m_done = m_task.column() == TaskColumn::done;
    m_unseen = m_task.isUnseen();
    m_source = m_task.source();
    m_repeats = m_task.repeatsEvery();
    const NextKind kind = m_task.nextKind();
    // Marks and badges are cleared before their conditions are looked at, so nothing from the last
    // refresh stays once a condition fails.
    m_kindMark.reset();
    if (isWaiting(kind))
        m_kindMark = glyph(kind);
    m_kind = kind;
    m_priorityBadge.reset();
    m_dueBadge.reset();
    if (m_task.showsMeta()) {
        const Priority priority = m_task.priority();
        // Medium priority is the case that gets no badge.
        if (priority != Priority::medium)
            m_priorityBadge = rawText(priority).toUpper();
        m_priority = priority;
        if (const auto due = m_task.dueDisplay(now, Calendar::current())) {
            m_dueBadge = due->text;
            m_dueUrgency = due->urgency;
        }
    }
    const Category* category = m_project.category();
    // A done task, or a project without a live category, leaves this empty, and stripeColour()
    // then falls back to the rule's colour.
    m_stripeHue = !m_done && category && !category->isDeleted() ? std::optional(category->hue().border) : std::nullopt;
    setToolTip(QString());
    // This has to come before the calls below. The cache is keyed by width and look, not by text,
    // so they would otherwise get boxes measured for the old title and badges.
    m_layout.forget();
    updateGeometry();
    update();
    placeUnseenDot();
}

void TaskCard::placeUnseenDot()
{
    m_unseenDot->showIn(layoutFor(width()).unseen);
}

QColor TaskCard::stripeColour() const
{
    return m_stripeHue.value_or(look().palette.rule);
}

QStringList TaskCard::badgeTexts() const
{
    QStringList texts;
    if (m_priorityBadge)
        texts.append(*m_priorityBadge);
    if (m_dueBadge)
        texts.append(*m_dueBadge);
    return texts;
}

QList<QRectF> TaskCard::badgeBoxes() const
{
    QList<QRectF> boxes;
    for (const auto& badge : layoutFor(width()).badges)
        boxes.append(badge.first);
    return boxes;
}

// Repeats the conditions and the order of the marks in measure(); a change to one has to be made
// in the other.
QStringList TaskCard::markNames() const
{
    QStringList names;
    if (m_unseen)
        names.append(QStringLiteral("unseen"));
    if (m_unseen && m_source)
        names.append(QStringLiteral("filed"));
    if (m_repeats)
        names.append(QStringLiteral("repeat"));
    if (m_kindMark)
        names.append(*m_kindMark);
    return names;
}

QString TaskCard::filedByTip() const
{
    // The same condition as for the filed mark, so the tip goes away with the mark once the task
    // is seen.
    return m_unseen && m_source ? QStringLiteral("Filed by %1").arg(*m_source) : QString();
}

QString TaskCard::repeatTip() const
{
    return m_repeats ? repeatText(*m_repeats) : QString();
}

double TaskCard::opacity() const
{
    // Without a drag the optional is empty and equals no ID, so the card is drawn in full.
    return m_state.drag().draggingTaskID() == m_id ? 0.35 : 1.0;
}

TaskCard::Layout TaskCard::measure(int width) const
{
    const Look current = look();
    Layout layout;
    const double right = width - insetTrailing;
    double x = insetLeading;
    const GSFontModifier title = styled(titleStyle);
    // titleStyle has to define a line height, as it is read here without a test.
    const double titleLine = *titleStyle.lineHeight * title.scaledSize();
    // Sets boxes from left to right, each centred on the title's first line. At a text scale of 1
    // an unseen dot takes 15 to 20, and after the gap of 6 the next box or the title starts at 26.
    const auto place = [&](double w, double h) {
        const QRectF frame(x, insetTop + (titleLine - h) / 2, w, h);
        x += w + markSpacing;
        return frame;
    };
    const auto addMark = [&](const QString& text, const GSFont& style, const QColor& colour) {
        // Marks at a fixed size keep it at every text scale, as the icon glyphs do.
        const QFontMetricsF metrics(GSFontModifier{style, style == markStyle ? 1.0 : current.textScale}.font());
        layout.marks.append({place(metrics.horizontalAdvance(text), metrics.height()), text, style, colour});
    };
    // The dot grows with the text scale, as the kit's dot does.
    if (m_unseen)
        layout.unseen = place(dotSize * current.textScale, dotSize * current.textScale);
    if (m_unseen && m_source)
        addMark(filedGlyph, markStyle, current.palette.dim);
    if (m_repeats)
        addMark(repeatGlyph, markStyle, current.palette.dim);
    if (m_kindMark)
        addMark(*m_kindMark, kindStyle, color(m_kind, current.theme, current.palette));
    // Room for the pencil is always kept, so the title does not wrap anew when the pencil appears.
    // A card 240 wide without marks gives 229 - 20 - 15 = 194; a very narrow card still gets 20.
    const double titleWidth = std::max(right - pencilRoom - x, 20.0);
    layout.title = {x, insetTop, titleWidth, wrappedHeight(title, m_title, titleWidth)};
    // Follows the lowest part placed so far, so a missing note or badge row leaves no gap.
    double bottom = layout.title.bottom();
    if (!m_note.isEmpty()) {
        const GSFontModifier note = styled(noteStyle);
        // The note starts below the title, clear of marks and pencil, and so takes the full width:
        // 214 on a card 240 wide.
        const double noteWidth = right - insetLeading;
        layout.note = {insetLeading, bottom + rowSpacing, noteWidth, wrappedHeight(note, m_note, noteWidth)};
        bottom = layout.note.bottom();
    }
    const QStringList badges = badgeTexts();
    if (!badges.isEmpty()) {
        const QFontMetricsF metrics(styled(badgeStyle).font());
        double bx = insetLeading;
        const double top = bottom + rowSpacing;
        for (const QString& text : badges) {
            const double w = metrics.horizontalAdvance(text);
            layout.badges.append({QRectF(bx, top, w, metrics.height()), text});
            bx += w + badgeSpacing;
        }
        bottom = top + metrics.height();
    }
    // Rounded up, because heightForWidth() cuts the value to an int and would otherwise lose part
    // of the bottom inset.
    layout.height = std::ceil(bottom + insetBottom);
    return layout;
}

QSize TaskCard::sizeHint() const
{
    return {240, heightForWidth(240)};
}

int TaskCard::heightForWidth(int width) const
{
    return int(layoutFor(width).height);
}

// The reference points into the cache, so a later call with another width or look may replace what
// it shows. paintEvent() takes a copy.
const TaskCard::Layout& TaskCard::layoutFor(int width) const
{
    return m_layout.at(width, look(), [&] { return measure(width); });
}

QWidget* TaskCard::pencil() const
{
    return m_pencil && m_pencil->isVisible() ? m_pencil : nullptr;
}

void TaskCard::followPencil()
{
    const bool shown = isHovering() || CardChain::holdsKeyboard(*this);
    // Made on the first hover: a board of thousands of cards needs none up front.
    if (!m_pencil && shown) {
        m_pencil = new EditPencil(pencilSize, this);
        // The click only sets the ID; the board column puts the editor in this row when it next
        // builds its cards.
        connect(m_pencil, &KitButton::clicked, this, [this] { m_state.modals().setEditingTaskID(m_id); });
        // resizeEvent() repeats this position to keep the pencil at the right edge, so the two
        // must change together.
        m_pencil->move(width() - 6 - m_pencil->width(), 4);
        // Tab goes from the card to its pencil, and on to the next card.
        CardChain::follow(this, m_pencil);
        // Focus events of the pencil go to the pencil and not to the card's event(), so the card
        // has to watch for them.
        m_pencil->installEventFilter(this);
    }
    if (m_pencil)
        m_pencil->setVisible(shown);
}

void TaskCard::paintEvent(QPaintEvent*)
{
    const Look current = look();
    const Palette& palette = current.palette;
    const Layout layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fades only what this painter draws; the dot and the pencil are child widgets and paint
    // themselves.
    painter.setOpacity(opacity());
    const QRectF bounds = QRectF(rect());
    CardGround::paint(painter, bounds, cornerRadius, isHovering() ? palette.cardh : palette.card, stripeColour(),
                      stripeWidth);
    KitPainting::strokeRoundedInside(painter, bounds, cornerRadius, palette.rule);

    for (const Layout::Mark& mark : layout.marks) {
        // The font has to be chosen as addMark() does in measure(), or the text would not fit its
        // box.
        painter.setFont(GSFontModifier{mark.style, mark.style == markStyle ? 1.0 : current.textScale}.font());
        painter.setPen(mark.colour);
        painter.drawText(mark.box, Qt::AlignLeft | Qt::AlignVCenter, mark.text);
    }
    QFont titleFont = styled(titleStyle).font();
    titleFont.setStrikeOut(m_done);
    painter.setFont(titleFont);
    painter.setPen(m_done ? palette.done : palette.ink);
    painter.drawText(layout.title, wrapFlags, m_title);
    if (!m_note.isEmpty()) {
        painter.setFont(styled(noteStyle).font());
        painter.setPen(palette.ink2);
        painter.drawText(layout.note, wrapFlags, m_note);
    }
    painter.setFont(styled(badgeStyle).font());
    for (const auto& [box, text] : layout.badges) {
        // The layout keeps only a text for each badge, so the one equal to the priority text gets
        // the priority colour and the other the due colour.
        painter.setPen(text == m_priorityBadge ? color(m_priority, current.theme, palette)
                                               : color(m_dueUrgency, current.theme, palette));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void TaskCard::resizeEvent(QResizeEvent* event)
{
    if (m_pencil)
        m_pencil->move(width() - 6 - m_pencil->width(), 4);
    PressableCard::resizeEvent(event);
}

bool TaskCard::event(QEvent* event)
{
    m_reach.follow(*event);
    // The dot is a child widget, so repainting the card does not move it, while its box depends on
    // both the card's width and the text scale.
    if (event->type() == QEvent::Resize || event->type() == LookScope::changeEventType())
        placeUnseenDot();
    // followPencil() below reads the hover and focus state, so the base class gets the event first
    // and can update its part.
    const bool handled = PressableCard::event(event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        followPencil();
        break;
    case QEvent::ToolTip: {
        // The marks carry their own tips.
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        QString tip;
        // Each box is widened by 3 on every side, half of the gap of 6 between marks, so
        // neighbours meet without overlapping. A kind's glyph has no tip.
        for (const Layout::Mark& mark : layoutFor(width()).marks)
            if (mark.box.adjusted(-3, -3, 3, 3).contains(at))
                tip = mark.text == filedGlyph ? filedByTip() : mark.text == repeatGlyph ? repeatTip() : QString();
        setToolTip(tip);
        break;
    }
    default:
        break;
    }
    return handled;
}

bool TaskCard::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard leaving the pencil for another card takes the pencil away.
    if (watched == m_pencil && event->type() == QEvent::FocusOut)
        followPencil();
    return PressableCard::eventFilter(watched, event);
}

void TaskCard::keyPressEvent(QKeyEvent* event)
{
    // Keys that m_reach does not take go on to the base class.
    if (!m_reach.pressed(*event, [this] { m_state.modals().setTaskModalID(m_id); }))
        PressableCard::keyPressEvent(event);
}

void TaskCard::dragBegins()
{
    Q_EMIT dragStarted(this);
}

void TaskCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_state.modals().setTaskModalID(m_id);
}

QList<Project*> TaskCard::moveTargets(ModelContext& context, const Project& own)
{
    QList<Project*> projects = TaskModalState::unfinishedProjects(context);
    // Compared by ID, so the card's own project is left out whichever object stands for it.
    projects.removeIf([&own](const Project* p) { return p->id() == own.id(); });
    return projects;
}

QMenu* TaskCard::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The card is the context object of each action here, so Qt drops the connections when the
    // card is deleted and no action runs on a dead card.
    menu->addAction(QStringLiteral("Open Task"), this, [this] { m_state.modals().setTaskModalID(m_id); });
    if (m_clock.isRunningOn(m_task)) {
        menu->addAction(QStringLiteral("Stop the Clock"), this, [this] { m_clock.stopAndSave(); });
    } else {
        menu->addAction(QStringLiteral("Start the Clock on This"), this, [this] { m_clock.start(m_project, &m_task); });
    }
    // The name is copied into the action, so the entry opens the branch it shows even if the
    // task's branch changes while the menu is open.
    if (const std::optional<QString> branch = m_task.branchName())
        menu->addAction(QStringLiteral("Open %1 in Code").arg(*branch), this,
                        [this, branch] { m_state.openInCode(m_project, branch); });
    // Without a remote, or once the task is done, the entry is left out rather than shown
    // disabled.
    if (m_project.remote() && m_task.column() != TaskColumn::done)
        menu->addAction(QStringLiteral("Hand to Agent"), this, [this] {
            m_state.startHandover(m_project, m_task, AppState::Notice::shown, AppState::AgentView::terminal);
        });
    QMenu* move = menu->addMenu(QStringLiteral("Move to"));
    for (Project* target : moveTargets(m_context, m_project)) {
        QAction* action = move->addAction(target->name(), this, [this, target] {
            BenchActions::moveToProject(m_task, *target);
            (void)saveBench(m_context);
        });
        action->setData(target->id());
    }
    return menu;
}

void TaskCard::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing; otherwise each opening
    // would leave one behind as a child of the card.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TaskCard::dragEnterEvent(QDragEnterEvent* event)
{
    // What a drag or drop does is decided by the functions given to setDropTarget(); the card
    // itself knows nothing of its column.
    m_dropTarget.enter(*event);
}

void TaskCard::dropEvent(QDropEvent* event)
{
    m_dropTarget.drop(*event);
}

#include "moc_task_card.cpp"
