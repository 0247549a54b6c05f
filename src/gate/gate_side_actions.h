#pragma once

#include "gate/gate_view_state.h"
#include "model/gate_note.h"

#include <QObject>
#include <QString>

// What the side column's notes, checklist and bottom-block buttons do to the
// screen's state and to the stored reading and checklist. Every stored edit
// is saved at once; the typed texts are the screen's only.
class GateSideActions : public QObject {
    Q_OBJECT
public:
    // Lives as long as the state it acts on.
    explicit GateSideActions(GateViewState& state);

    // Opens the note field about the whole selected file.
    void startNote();
    // Stores the typed note on the selected file, unless it is blank or no
    // file is selected; closes the field either way.
    void addNote();
    void cancelNote();
    // Selects the note's file when the change still lists it.
    void showNoteFile(const GateNote& note);
    void removeNote(const GateNote& note);

    void startCheck();
    // Adds the typed check to the repository's list unless it is blank or
    // already there; closes the field either way.
    void addCheck();
    void cancelCheck();
    void toggleCheck(const QString& item);
    // Takes the check off the repository's list and unticks it in this change.
    void removeCheck(const QString& item);

    void startMarkReady();
    void startPush();

private:
    // Runs an action of the loader unless it runs already; its answer
    // becomes the problem shown.
    void start(const GateViewState::Action& action, bool (GateViewState::*isRunning)() const,
               void (GateViewState::*setRunning)(bool));
    void closeNoteField();
    void closeCheckField();

    GateViewState& m_state;
};
