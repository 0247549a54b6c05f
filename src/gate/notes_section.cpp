/*
 * Shows the record's notes as rows and, below them, the field for a new note or the button that
 * opens it. Typing and clicks go out to m_state and m_actions, and refresh reads the outcome back
 * from m_state. The section itself remembers only m_notes, the list its rows were last built from,
 * to tell whether they must be built again.
 */
#include "gate/notes_section.h"

#include "gate/gate_side_actions.h"
#include "gate/gate_text_field.h"
#include "gate/gate_view_state.h"
#include "gate/note_row.h"
#include "model/review_record.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const GSFont noteLocationFont = GSFontStyles::monoStyle(10.5, GSFont::TextStyle::caption2);

} // namespace

// Members are initialised in the header's order, whatever the order here. m_writing must stay
// declared before m_location and m_field, which take it as their parent.
NotesSection::NotesSection(GateViewState& state, GateSideActions& actions, QWidget* parent)
    : GateSideSection(state, actions, parent), m_rows(new QVBoxLayout), m_writing(new QWidget(this)),
      m_location(new StyledLabel(QString(), noteLocationFont, StyledLabel::role(&Palette::ink3), m_writing)),
      m_field(new GateTextField(u"What needs doing here?"_s, m_writing)),
      m_start(new QuietButton(QString(), GSFont::small, std::nullopt, this)),
      m_hint(new StyledLabel(u"Or the pen beside a line. Open in Code types the list into the agent's prompt."_s,
                             GSFont::small, StyledLabel::role(&Palette::dim), this))
{
    m_hint->setWrapping(0);
    m_location->setElide(Qt::ElideLeft);
    // The place and the field share this one container, so refresh shows or hides both with a
    // single call.
    auto* writing = new QVBoxLayout(m_writing);
    writing->setContentsMargins(0, 0, 0, 0);
    writing->setSpacing(4);
    writing->addWidget(m_location);
    writing->addWidget(m_field);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new StyledLabel(u"NOTES"_s, GSFont::label, StyledLabel::role(&Palette::dim), this));
    // m_rows was made without a parent; adding it here hands it over to the column.
    column->addLayout(m_rows);
    column->addWidget(m_writing);
    column->addWidget(m_start, 0, Qt::AlignLeft);
    column->addWidget(m_hint);

    connect(m_start, &KitButton::clicked, this, [this] { m_actions.startNote(); });
    // The draft goes to the state with each edit because refresh sets the field from draftNote;
    // text held only by the field would be overwritten.
    connect(m_field, &GateTextField::edited, this, [this](const QString& text) { m_state.setDraftNote(text); });
    connect(m_field, &GateTextField::submitted, this, [this] { m_actions.addNote(); });
    connect(m_field, &GateTextField::cancelled, this, [this] { m_actions.cancelNote(); });
    // Requests for other places arrive here too and are ignored. With this section as the context,
    // the connection ends when the section is destroyed, even if the state lives on.
    connect(&state, &GateViewState::focusRequested, this, [this](GateViewState::Focus focus) {
        if (focus == GateViewState::Focus::noteField)
            m_field->takeFocus();
    });
    refresh();
}

QList<NoteRow*> NotesSection::rows() const
{
    QList<NoteRow*> rows;
    // Reads the rows off the layout, so there is no second list to keep in step. An item that
    // holds no NoteRow casts to null and is skipped.
    for (int index = 0; index < m_rows->count(); ++index)
        if (auto* row = qobject_cast<NoteRow*>(m_rows->itemAt(index)->widget()))
            rows.append(row);
    return rows;
}

QString NotesSection::location() const
{
    return m_location->text();
}

void NotesSection::refresh()
{
    // Without a record the section behaves as if there were no notes.
    const QList<GateNote> notes = m_state.record() ? m_state.record()->notes() : QList<GateNote>();
    // Rows are rebuilt only when the list differs, so a refresh for another reason leaves the
    // present ones in place.
    if (notes != m_notes)
        showNotes(notes);
    const bool writing = m_state.isWritingNote();
    const std::optional<GateFile> file = m_state.selectedFile();
    QString location = file ? file->shortPath() : QString();
    if (file && m_state.noteLine())
        location += u':' + QString::number(*m_state.noteLine());
    m_location->setText(location);
    m_field->setText(m_state.draftNote());
    m_writing->setVisible(writing);
    m_start->setTitle(notes.isEmpty() ? u"Note something on this file"_s : u"Another note"_s);
    // A new note is about the selected file, so the button needs one; a finished change takes no
    // new notes from here.
    m_start->setVisible(!writing && !m_state.isFinished() && file.has_value());
    m_hint->setVisible(notes.isEmpty() && !writing && !m_state.isFinished());
}

void NotesSection::showNotes(const QList<GateNote>& notes)
{
    m_notes = notes;
    // The old rows must go first, or the new ones would be added below them.
    clearRows(m_rows);
    for (const GateNote& note : notes) {
        auto* row = new NoteRow(note, this);
        // The lambdas hold their own copy of the note, so they stay valid after the list passed in
        // is gone and m_notes has been replaced.
        connect(row, &NoteRow::selected, this, [this, note] { m_actions.showNoteFile(note); });
        connect(row, &RemovableRow::removed, this, [this, note] { m_actions.removeNote(note); });
        m_rows->addWidget(row);
    }
}

#include "moc_notes_section.cpp"
