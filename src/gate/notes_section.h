#pragma once

#include "gate/gate_side_section.h"
#include "model/gate_note.h"

#include <QList>

class GateTextField;
class NoteRow;
class QuietButton;
class QVBoxLayout;
class StyledLabel;

// NOTES: the reviewer's notes on this change, each removable, and the field
// that writes one about the selected file or one of its lines.
class NotesSection : public GateSideSection {
    Q_OBJECT
public:
    NotesSection(GateViewState& state, GateSideActions& actions, QWidget* parent = nullptr);

    QList<NoteRow*> rows() const;
    GateTextField* field() const { return m_field; }
    // The place above the field: the file's last two path components and
    // the line.
    QString location() const;
    QuietButton* startButton() const { return m_start; }
    StyledLabel* hint() const { return m_hint; }

protected:
    void refresh() override;

private:
    void showNotes(const QList<GateNote>& notes);

    QList<GateNote> m_notes;
    QVBoxLayout* m_rows;
    QWidget* m_writing;
    StyledLabel* m_location;
    GateTextField* m_field;
    QuietButton* m_start;
    StyledLabel* m_hint;
};
