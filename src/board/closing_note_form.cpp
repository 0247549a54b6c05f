#include "board/closing_note_form.h"

#include "app/app_state.h"
#include "board/note_box.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/short_month_day.h"
#include "platform/calendar.h"
#include "screenkit/board_text.h"
#include "time/time_keeper.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const GSFont noteLeadStyle = GSFont::body;
const GSFont noteSmallStyle = GSFont::small;
const GSFont noteFieldStyle = GSFontStyles::sansStyle(13, GSFont::TextStyle::callout, 1.6);
const GSFont noteButtonStyle = GSFont::button;

} // namespace

ClosingNoteForm::ClosingNoteForm(AppState& state, ModelContext& context, Project& project, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_project(project)
{
    setObjectName(QStringLiteral("closingNote"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(14);
    const QDateTime finished = project.completedAt().value_or(now);
    m_finished = new BoardText(QStringLiteral("Finished %1.").arg(shortMonthDay(finished, Calendar::current())),
                               noteLeadStyle, &Palette::ink, this);
    column->addWidget(m_finished);
    if (const double logged = project.loggedSeconds(now); logged >= 60) {
        m_hours = new BoardText(QStringLiteral("%1 logged on it.").arg(TimeKeeper::formatHoursMinutes(logged)),
                                noteSmallStyle, &Palette::dim, this);
        column->addWidget(m_hours);
    }
    auto* box = new NoteBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(13, 11, 13, 11);
    m_note = new QLineEdit(box);
    m_note->setObjectName(QStringLiteral("closingNoteField"));
    m_note->setFrame(false);
    m_note->setPlaceholderText(QStringLiteral("How did it end up? Oiled and delivered, 150 copies out."));
    boxLayout->addWidget(m_note);
    column->addWidget(box);
    column->addWidget(new BoardText(QStringLiteral("It leaves the board and keeps this line in the list."),
                                    noteSmallStyle, &Palette::dim, this));
    connect(m_note, &QLineEdit::returnPressed, this, &ClosingNoteForm::save);
    applyLook();

    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    footer->addStretch(1);
    m_skip = new QuietButton(QStringLiteral("Skip"), noteButtonStyle, std::nullopt, this);
    m_skip->setObjectName(QStringLiteral("closingNoteSkip"));
    connect(m_skip, &KitButton::clicked, this, &ClosingNoteForm::skip);
    footer->addWidget(m_skip);
    m_save = new AccentButton(QStringLiteral("Save"), noteButtonStyle, 16, 8, 6, this);
    m_save->setObjectName(QStringLiteral("closingNoteSave"));
    connect(m_save, &KitButton::clicked, this, &ClosingNoteForm::save);
    footer->addWidget(m_save);
    column->addLayout(footer);
}

QString ClosingNoteForm::title() const
{
    return m_project.name();
}

void ClosingNoteForm::save()
{
    m_project.setClosingNote(m_note->text().trimmed());
    (void)saveBench(m_context);
    m_state.modals().setFinishingProjectID(std::nullopt);
}

void ClosingNoteForm::skip()
{
    m_state.modals().setFinishingProjectID(std::nullopt);
}

bool ClosingNoteForm::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return KitWidget::event(event);
}

void ClosingNoteForm::applyLook()
{
    const Palette& palette = look().palette;
    m_note->setFont(styled(noteFieldStyle).font());
    QPalette colours = m_note->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, palette.ink2);
    colours.setColor(QPalette::PlaceholderText, palette.dim);
    m_note->setPalette(colours);
}

void ClosingNoteForm::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    // Typing goes straight into the note.
    m_note->setFocus();
}

#include "moc_closing_note_form.cpp"
