/*
 * Shows one task without letting it be edited, filling labels from the stored task whenever it is
 * told the time. The constructor builds the widgets once and leaves the texts empty. refresh()
 * then writes the texts, rebuilds the chips and ends in applyLook(), which sets fonts and colours.
 * A change of look runs refresh() again with the moment kept in m_now, because the chips and the
 * note's links hold colours fixed when they were made.
 */
#include "tasks/task_view.h"

#include "app/app_state.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/calendar.h"
#include "platform/date_template_formatter.h"
#include "screenkit/board_text.h"
#include "tasks/attachment_chips.h"
#include "tasks/task_labels.h"
#include "ui/flow_row.h"
#include "ui/font_faces.h"
#include "ui/link_text.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using Rel = GSFont::TextStyle;
const GSFont viewTitleStyle = GSFontStyles::semiStyle(19, Rel::title3);
const GSFont viewChipStyle = GSFontStyles::monoStyle(10.5, Rel::caption2, 0.09);
const GSFont viewBranchStyle = GSFontStyles::monoStyle(11, Rel::caption);
const GSFont viewNoteStyle = GSFontStyles::sansStyle(13, Rel::callout, 1.6);
const GSFont viewButtonStyle = GSFontStyles::sansStyle(11, Rel::caption);

// Sets both text roles, so the colour holds whichever of them the label draws with. Starting from
// the label's own palette leaves its other roles as they were.
void tintLabel(QLabel* label, const QColor& colour, const QColor& link)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    colours.setColor(QPalette::Link, link);
    label->setPalette(colours);
}

} // namespace

// The order of the addWidget() calls is the order on screen, top to bottom. State, task and
// project are kept by reference, so they must outlive the view.
TaskView::TaskView(AppState& state, ProjectTask& task, Project& project, QWidget* parent)
    : KitWidget(parent), m_state(state), m_task(task), m_project(project)
{
    setObjectName(QStringLiteral("taskView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("viewTitle"));
    m_title->setWordWrap(true);
    // Plain text keeps a title such as "<b>x</b>" literal; a label left to guess would take it for
    // markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_title);

    m_chipRow = new QWidget(this);
    m_chipFlow = new FlowRow(16, m_chipRow);
    column->addWidget(m_chipRow);

    m_checkout = new QWidget(this);
    m_checkout->setObjectName(QStringLiteral("checkoutLine"));
    auto* checkout = new QHBoxLayout(m_checkout);
    checkout->setContentsMargins(0, 0, 0, 0);
    checkout->setSpacing(8);
    // The branch mark of the icon face: the mono face has no fork glyph.
    auto* fork = new QLabel(QString(QChar(0xF126)), m_checkout);
    fork->setObjectName(QStringLiteral("forkMark"));
    checkout->addWidget(fork);
    m_branch = new QLabel(m_checkout);
    m_branch->setTextFormat(Qt::PlainText);
    m_branch->setTextInteractionFlags(Qt::TextSelectableByMouse);
    checkout->addWidget(m_branch, 1);
    checkout->addSpacing(8);
    auto* open = new QuietButton(QStringLiteral("Open in Code"), viewButtonStyle, std::nullopt, m_checkout);
    // refresh() and applyLook() look up the button and the fork mark by object name, so a name
    // changed here must change there too.
    open->setObjectName(QStringLiteral("openInCode"));
    // The branch is read from the task at the click, not from the label. Without a remote on the
    // project the click does nothing.
    connect(open, &KitButton::clicked, this, [this] {
        if (m_project.remote())
            m_state.openInCode(m_project, m_task.branchName());
    });
    checkout->addWidget(open);
    column->addWidget(m_checkout);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("viewNote"));
    m_note->setWordWrap(true);
    // Rich text, because refresh() hands this label HTML with anchors in it.
    m_note->setTextFormat(Qt::RichText);
    m_note->setOpenExternalLinks(true);
    m_note->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_note->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_note);

    // Starts empty and is not touched by refresh(); it is reached through attachmentChips().
    m_chips = new AttachmentChips({}, this);
    column->addWidget(m_chips);
    column->addStretch(1);
}

QString TaskView::repeatChip(int days)
{
    return QStringLiteral("\u21BB ") + TaskLabels::repeatLabel(days);
}

void TaskView::refresh(const QDateTime& now)
{
    // Kept so that a change of look can repeat the refresh for the same moment.
    m_now = now;
    const Look current = look();
    const Palette& palette = current.palette;
    const bool done = m_task.column() == TaskColumn::done;
    m_title->setText(m_task.title());

    // Later, not now: a change of look refreshes while it walks the widgets.
    while (QLayoutItem* item = m_chipFlow->takeAt(0)) {
        // takeAt() gives up the layout item but not its widget, so each is disposed of separately.
        // Hiding comes first, since a widget waiting for deleteLater() would stay visible among
        // the new chips.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const auto chip = [this](const QString& text, const QColor& colour) {
        auto* label = new BoardText(text, viewChipStyle, &Palette::ink2, m_chipRow);
        label->setObjectName(QStringLiteral("viewChip"));
        label->setColour(colour);
        m_chipFlow->addWidget(label);
    };
    // The column chip has no condition, so the row always holds at least one.
    chip(TaskLabels::columnTitle(m_task.column()), done ? palette.dim : palette.accent);
    // Medium priority gets no chip; the others do.
    if (const Priority priority = m_task.priority(); priority != Priority::medium)
        chip(TaskLabels::priorityTitle(priority), color(priority, current.theme, palette));
    if (const NextKind kind = m_task.nextKind(); isWaiting(kind))
        chip(glyph(kind) + u' ' + label(kind).toUpper(), color(kind, current.theme, palette));
    const Calendar calendar = Calendar::current();
    if (const auto due = m_task.dueDisplay(now, calendar))
        chip(QStringLiteral("DUE ") + due->text.toUpper(), color(due->urgency, current.theme, palette));
    if (const auto days = m_task.repeatsEvery())
        chip(repeatChip(*days), palette.ink2);
    // The formatter is built just when there are days to name. Days on a Monday and a Wednesday
    // give "PLANNED MON, WED" in an English locale.
    if (!m_task.livePlannedDays().isEmpty()) {
        const auto& weekday =
            DateTemplateFormatter::localized(QStringLiteral("EEE"), calendar.localeName(), calendar.timeZoneId());
        QStringList days;
        for (const QDateTime& day : m_task.plannedDaysByDate())
            days.append(weekday.format(day).toUpper());
        chip(QStringLiteral("PLANNED ") + days.join(QStringLiteral(", ")), palette.ink2);
    }
    if (const auto issue = m_task.issueRef())
        chip(QStringLiteral("ISSUE ") + *issue, palette.dim);

    const std::optional<QString> branch = m_task.branchName();
    // Hiding the line hides its button as well, so "Open in Code" is offered just for a task with
    // a branch.
    m_checkout->setVisible(branch.has_value());
    m_branch->setText(branch.value_or(QString()));
    if (auto* open = m_checkout->findChild<QuietButton*>(QStringLiteral("openInCode")))
        open->setToolTip(QStringLiteral("The checkout on %1, in the Code tab").arg(branch.value_or(QString())));

    const QString note = m_task.note();
    // A note of nothing but spaces or line breaks counts as empty.
    m_note->setVisible(!note.trimmed().isEmpty());
    // The label's own link colour is the platform's: the anchors carry the accent.
    m_note->setText(LinkText::linkedText(note).replace(
        QStringLiteral("text-decoration: underline\""),
        QStringLiteral("text-decoration: underline; color: %1\"").arg(palette.accent.name())));
    applyLook();
}

bool TaskView::event(QEvent* event)
{
    // Before the first refresh() m_now is invalid, so an early change of look fills nothing in.
    // The event goes on to the base class either way.
    if (event->type() == LookScope::changeEventType() && m_now.isValid())
        refresh(m_now);
    return KitWidget::event(event);
}

void TaskView::applyLook()
{
    const Palette palette = look().palette;
    const bool done = m_task.column() == TaskColumn::done;
    QFont title = styled(viewTitleStyle).font();
    // Set in both directions, so a task put back from Done loses the line.
    title.setStrikeOut(done);
    m_title->setFont(title);
    tintLabel(m_title, done ? palette.dim : palette.ink, palette.accent);
    m_branch->setFont(styled(viewBranchStyle).font());
    if (auto* fork = findChild<QLabel*>(QStringLiteral("forkMark"))) {
        // This font does not come from styled(), so the text scale is applied by hand: at a scale
        // of 1.5 the size 11 becomes 16.5.
        fork->setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 11 * look().textScale));
        tintLabel(fork, palette.dim, palette.accent);
    }
    tintLabel(m_branch, palette.ink2, palette.accent);
    m_note->setFont(styled(viewNoteStyle).font());
    tintLabel(m_note, palette.ink2, palette.accent);
}

QString TaskView::titleText() const
{
    return m_title->text();
}

// Walks the layout rather than the row's children, since old chips waiting to be deleted are still
// children but no longer in the layout.
QStringList TaskView::chipTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_chipFlow->count(); ++i)
        if (auto* label = qobject_cast<BoardText*>(m_chipFlow->itemAt(i)->widget()))
            texts.append(label->text());
    return texts;
}

#include "moc_task_view.cpp"
