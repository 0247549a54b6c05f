#pragma once

#include "ui/kit_widget.h"

#include <QDateTime>
#include <QUuid>

class AccentButton;
class AppState;
class BoardText;
class ModelContext;
class Project;
class QLineEdit;
class QuietButton;

// The closing-note modal: what it holds, right after a project was finished on
// the board: when it finished, the hours logged on it, and one line about how
// it ended. Save (the button or Return) keeps the trimmed line and saves; Skip
// (the button or any dismissal of the modal) keeps nothing. Both clear
// BenchModals::finishingProjectID, which closes the modal.
//
// The window puts it in its modal frame as the content, titled title() and
// modalWidth wide, with skip() as the frame's dismissal; Skip and Save stand at
// its foot.
class ClosingNoteForm : public KitWidget {
    Q_OBJECT
public:
    static constexpr int modalWidth = 460;

    ClosingNoteForm(AppState& state, ModelContext& context, Project& project, QWidget* parent = nullptr);

    QString title() const;
    QuietButton* skipButton() const { return m_skip; }
    AccentButton* saveButton() const { return m_save; }
    QLineEdit* noteField() const { return m_note; }
    BoardText* finishedLine() const { return m_finished; }
    // None while less than a minute was logged.
    BoardText* hoursLine() const { return m_hours; }

    void save();
    void skip();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The field is a plain Qt field: it takes the style and colours by hand.
    void applyLook();

    AppState& m_state;
    ModelContext& m_context;
    Project& m_project;
    BoardText* m_finished = nullptr;
    BoardText* m_hours = nullptr;
    QLineEdit* m_note = nullptr;
    QuietButton* m_skip = nullptr;
    AccentButton* m_save = nullptr;
};
