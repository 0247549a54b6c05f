/*
 * Puts a form over a TimeEntrySheet, which holds the values, judges them and writes the entry.
 * User edits go from the controls into the sheet, and for project, start and total refresh() then
 * reads back the message and whether a commit is allowed. The project list is refilled whenever
 * the model context changes, without touching the sheet's own choice. Construction follows a fixed
 * order: the sheet is loaded, the form is built from it, and the buttons are made before the first
 * refresh() needs them.
 */
#include "timescreens/time_entry_sheet_view.h"

#include "model/project.h"
#include "platform/store/model_context.h"
#include "time/time_export.h"
#include "time/time_keeper.h"
#include "ui/accent_button.h"
#include "ui/calendar_field.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const GSFont sheetLabelStyle = GSFont::label;
const GSFont sheetFieldStyle = GSFont::body;
const GSFont sheetMessageStyle = GSFont::small;
const GSFont sheetButtonStyle = GSFont::buttonSmall;

// The sunk rounded ground the two text fields sit on.
class SheetFieldBox : public KitWidget {
public:
    // The field is moved under this box whatever its earlier parent, so callers can create it
    // without one. Its own frame is turned off because the box paints the ground.
    SheetFieldBox(QLineEdit* field, QWidget* parent) : KitWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 6, 8, 6);
        field->setParent(this);
        field->setFrame(false);
        layout->addWidget(field);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look().palette.sunk);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
};

} // namespace

// The base class is initialised first and receives a copy of onDismiss; only afterwards is the
// parameter moved into m_onDismiss. Both the shell's dismissal and the buttons here therefore have
// a working callback.
TimeEntrySheetView::TimeEntrySheetView(TimeKeeper& clock, TimeEntrySheet::Mode mode, std::function<void()> onDismiss,
                                       QWidget* parent)
    : ModalShell(QString(), 460, onDismiss, parent), m_clock(clock), m_sheet(clock, std::move(mode)),
      m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("timeEntrySheet"));
    setTitle(m_sheet.title());
    // Loading must come before makeForm(), which fills its controls from the sheet's start, total
    // and note.
    m_sheet.load(clock.context().fetch<Project>().value_or(QList<Project*>{}));
    setContent(makeForm());

    if (m_sheet.isEditing()) {
        auto* remove = new OutlineButton(QStringLiteral("Delete"), sheetButtonStyle, 14, 8, 5);
        remove->setObjectName(QStringLiteral("timeEntryDelete"));
        connect(remove, &KitButton::clicked, this, [this] {
            m_sheet.deleteEntry();
            m_onDismiss();
        });
        footer()->addWidget(remove);
    }
    footer()->addStretch(1);
    auto* cancel = new OutlineButton(QStringLiteral("Cancel"), sheetButtonStyle, 14, 8, 5);
    cancel->setObjectName(QStringLiteral("timeEntryCancel"));
    connect(cancel, &KitButton::clicked, this, [this] { m_onDismiss(); });
    footer()->addWidget(cancel);
    m_commit = new AccentButton(m_sheet.primaryTitle(), sheetButtonStyle, 16, 8, 5);
    m_commit->setObjectName(QStringLiteral("timeEntryCommit"));
    connect(m_commit, &KitButton::clicked, this, [this] {
        // A commit that returns false leaves the sheet open with the user's input still in place.
        if (m_sheet.commit())
            m_onDismiss();
    });
    footer()->addWidget(m_commit);

    connect(&clock.context(), &ModelContext::changed, this, &TimeEntrySheetView::fillProjects);
    // Called once by hand, since the connection above only reports later changes. It ends in
    // refresh(), which uses m_commit, so the button must exist by now.
    fillProjects();
    applyLook();
}

QWidget* TimeEntrySheetView::makeForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_nothing = new StyledLabel(QStringLiteral("Nothing on the board to log time against."), sheetFieldStyle,
                                StyledLabel::role(&Palette::dim), form);
    column->addWidget(m_nothing);

    m_fields = new QWidget(form);
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(16);
    grid->setColumnMinimumWidth(0, 62);
    grid->setColumnStretch(1, 1);
    // Without a horizontal alignment a control fills its column, as the note does; the other rows
    // pass AlignLeft and keep to their own width.
    const auto addRow = [&](int row, const QString& label, QWidget* control, Qt::Alignment alignment = {}) {
        auto* caption = new StyledLabel(label.toUpper(), sheetLabelStyle, StyledLabel::role(&Palette::dim), m_fields);
        grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(control, row, 1, alignment | Qt::AlignVCenter);
    };

    m_project = new QComboBox(m_fields);
    m_project->setObjectName(QStringLiteral("timeEntryProject"));
    // activated is emitted for the user's choice but not for setCurrentIndex(), so refilling the
    // list does not overwrite the sheet's project. Index 0 is "Choose…" and stands for no project;
    // index 3 is m_offered[2].
    connect(m_project, &QComboBox::activated, this, [this](int index) {
        m_sheet.setProject(index >= 1 ? m_offered.value(index - 1) : nullptr);
        refresh();
    });
    addRow(0, QStringLiteral("Project"), m_project, Qt::AlignLeft);

    m_start = new QDateTimeEdit(m_fields);
    m_start->setObjectName(QStringLiteral("timeEntryStart"));
    m_start->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    CalendarField::install(*m_start);
    // The editor shows the wall-clock time of the clock's time zone.
    const QTimeZone zone = TimeExport::zoneOf(m_clock.currentCalendar());
    const QDateTime shown = m_sheet.start().toTimeZone(zone);
    // Only the date and time are handed over, without their zone, so the editor shows those digits
    // as they are. In a zone two hours ahead of UTC, a start of 09:00 UTC shows as 11:00, and an
    // edit to 11:30 is read back in that zone and stored as 09:30 UTC. Setting the value before
    // connecting keeps this first fill from calling setStart().
    m_start->setDateTime(QDateTime(shown.date(), shown.time()));
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, [this, zone](const QDateTime& start) {
        m_sheet.setStart(QDateTime(start.date(), start.time(), zone).toUTC());
        refresh();
    });
    addRow(1, QStringLiteral("Started"), m_start, Qt::AlignLeft);

    m_total = new QLineEdit(m_sheet.totalText());
    m_total->setObjectName(QStringLiteral("timeEntryTotal"));
    m_total->setPlaceholderText(QStringLiteral("HH:MM:SS"));
    // textEdited reports typing but not text set by code, so the sheet receives just what the user
    // enters.
    connect(m_total, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_sheet.setTotalText(text);
        refresh();
    });
    m_totalBox = new SheetFieldBox(m_total, m_fields);
    addRow(2, QStringLiteral("Total"), m_totalBox, Qt::AlignLeft);

    m_note = new QLineEdit(m_sheet.note());
    m_note->setObjectName(QStringLiteral("timeEntryNote"));
    m_note->setPlaceholderText(QStringLiteral("What were you working on"));
    // The note goes to the sheet without a refresh(), so typing it leaves the message and the
    // commit button as they were.
    connect(m_note, &QLineEdit::textEdited, this, [this](const QString& text) { m_sheet.setNote(text); });
    addRow(3, QStringLiteral("Note"), new SheetFieldBox(m_note, m_fields));

    column->addWidget(m_fields);
    m_message = new StyledLabel(QString(), sheetMessageStyle, StyledLabel::role(&Palette::dim), form);
    m_message->setObjectName(QStringLiteral("timeEntryMessage"));
    column->addWidget(m_message);
    return form;
}

void TimeEntrySheetView::fillProjects()
{
    // m_offered and the combo box are refilled together, as the index arithmetic relies on both
    // having the same order.
    m_offered = m_clock.clockProjects(m_clock.context().fetch<Project>().value_or(QList<Project*>{}));
    m_project->clear();
    m_project->addItem(QStringLiteral("Choose\u2026"));
    for (const Project* project : m_offered)
        m_project->addItem(project->name());
    // A finished project stays chosen although the picker no longer lists it.
    const qsizetype chosen = m_offered.indexOf(m_sheet.project());
    // A project that is not offered, or none at all, gives -1 and selects "Choose…" at 0; an
    // offered one at position 2 selects 3. The sheet's project itself is left alone.
    m_project->setCurrentIndex(chosen >= 0 ? int(chosen) + 1 : 0);
    refresh();
}

void TimeEntrySheetView::refresh()
{
    // With no project on offer, the notice replaces both the fields and the message.
    const bool nothingOffered = m_offered.isEmpty();
    m_nothing->setVisible(nothingOffered);
    m_fields->setVisible(!nothingOffered);
    m_message->setVisible(!nothingOffered);
    m_message->setText(m_sheet.message());
    // A refusal borrows the colour of high priority. The lambda resolves it from the look it is
    // given, so no colour is fixed here. It is wrapped in Colour so that both branches have one
    // type.
    m_message->setColour(m_sheet.messageIsRefusal() ? StyledLabel::Colour([](const Look& look) {
        return color(Priority::high, look.theme, look.palette);
    })
                                                    : StyledLabel::role(&Palette::dim));
    m_commit->setEnabled(m_sheet.canCommit());
}

bool TimeEntrySheetView::event(QEvent* event)
{
    // The fonts and palettes set in applyLook() are fixed values, so they have to be set again
    // when the look changes. The base class still receives the event.
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return ModalShell::event(event);
}

void TimeEntrySheetView::applyLook()
{
    const Palette& palette = look().palette;
    // The total's width grows with the text it holds.
    m_totalBox->setFixedWidth(int(120 * look().textScale));
    m_project->setFont(styled(sheetFieldStyle).font());
    m_start->setFont(styled(sheetFieldStyle).font());
    for (QLineEdit* field : {m_total, m_note}) {
        field->setFont(styled(sheetFieldStyle).font());
        QPalette colours = field->palette();
        // The field's own background is made transparent so that the box's rounded ground shows
        // through.
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, palette.ink);
        colours.setColor(QPalette::PlaceholderText, palette.dim);
        field->setPalette(colours);
    }
}

#include "moc_time_entry_sheet_view.cpp"
