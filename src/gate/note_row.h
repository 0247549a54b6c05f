#pragma once

#include "gate/removable_row.h"
#include "model/gate_note.h"

// One note of the gate's NOTES section: where it is and what it says. A click
// on the note shows its file; the "×" removes it.
class NoteRow : public RemovableRow {
    Q_OBJECT
public:
    explicit NoteRow(GateNote note, QWidget* parent = nullptr);

    const GateNote& note() const { return m_note; }
    // The last two components of the path, with ":" and the line when there
    // is one.
    QString shortPlace() const;

Q_SIGNALS:
    void selected();

private:
    GateNote m_note;
};
