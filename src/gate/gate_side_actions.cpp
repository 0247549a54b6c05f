#include "gate/gate_side_actions.h"

#include "gate/gate_view_state.h"
#include "model/remote_source.h"
#include "model/review_record.h"

#include <QPointer>

GateSideActions::GateSideActions(GateViewState& state) : QObject(&state), m_state(state) {}

void GateSideActions::startNote()
{
    m_state.setNoteLine(std::nullopt);
    m_state.setWritingNote(true);
    m_state.requestFocus(GateViewState::Focus::noteField);
}

void GateSideActions::addNote()
{
    const QString text = m_state.draftNote().trimmed();
    const std::optional<GateFile> file = m_state.selectedFile();
    ReviewRecord* record = m_state.record();
    if (file && record && !text.isEmpty()) {
        QList<GateNote> notes = record->notes();
        notes.append(GateNote{.path = file->path, .line = m_state.noteLine(), .text = text});
        // Notes stored in a form this version cannot read are kept rather
        // than overwritten; the new note is then not stored, and the user
        // is told.
        if (auto written = record->setNotes(notes, QDateTime::currentDateTimeUtc()); !written)
            m_state.setProblem(written.error().message());
        else
            m_state.save();
    }
    closeNoteField();
}

void GateSideActions::cancelNote()
{
    closeNoteField();
}

void GateSideActions::showNoteFile(const GateNote& note)
{
    const QList<GateFile>& files = m_state.files();
    for (int index = 0; index < files.size(); ++index)
        if (files[index].path == note.path) {
            m_state.setSelection(index);
            break;
        }
    m_state.requestFocus(GateViewState::Focus::screen);
}

void GateSideActions::removeNote(const GateNote& note)
{
    ReviewRecord* record = m_state.record();
    if (!record)
        return;
    QList<GateNote> notes = record->notes();
    notes.removeIf([&](const GateNote& each) { return each.id == note.id; });
    if (auto written = record->setNotes(notes, QDateTime::currentDateTimeUtc()); !written) {
        m_state.setProblem(written.error().message());
        return;
    }
    m_state.save();
}

void GateSideActions::startCheck()
{
    m_state.setAddingCheck(true);
    m_state.requestFocus(GateViewState::Focus::checkField);
}

void GateSideActions::addCheck()
{
    const QString text = m_state.draftCheck().trimmed();
    RemoteSource* remote = m_state.remote();
    if (remote && !text.isEmpty() && !remote->reviewChecklist().contains(text)) {
        remote->setReviewChecklist(remote->reviewChecklist() << text);
        m_state.save();
    }
    closeCheckField();
}

void GateSideActions::cancelCheck()
{
    closeCheckField();
}

void GateSideActions::toggleCheck(const QString& item)
{
    ReviewRecord* record = m_state.record();
    if (!record)
        return;
    record->toggleItem(item, QDateTime::currentDateTimeUtc());
    m_state.save();
}

void GateSideActions::removeCheck(const QString& item)
{
    RemoteSource* remote = m_state.remote();
    if (!remote)
        return;
    QStringList checklist = remote->reviewChecklist();
    if (!checklist.removeOne(item))
        return;
    remote->setReviewChecklist(checklist);
    // Ticks of the same text in other changes stay as they are.
    if (ReviewRecord* record = m_state.record(); record && record->tickedItems().contains(item))
        record->toggleItem(item, QDateTime::currentDateTimeUtc());
    m_state.save();
}

void GateSideActions::startMarkReady()
{
    start(m_state.actions().onMarkReady, &GateViewState::isMerging, &GateViewState::setMerging);
}

void GateSideActions::startPush()
{
    start(m_state.actions().onPush, &GateViewState::isPushing, &GateViewState::setPushing);
}

void GateSideActions::start(const GateViewState::Action& action, bool (GateViewState::*isRunning)() const,
                            void (GateViewState::*setRunning)(bool))
{
    if ((m_state.*isRunning)() || !action)
        return;
    (m_state.*setRunning)(true);
    // The answer may come after the screen is gone.
    action([state = QPointer(&m_state), setRunning](std::optional<QString> problem) {
        if (!state)
            return;
        state->setProblem(std::move(problem));
        ((*state).*setRunning)(false);
    });
}

void GateSideActions::closeNoteField()
{
    m_state.setDraftNote(QString());
    m_state.setNoteLine(std::nullopt);
    m_state.setWritingNote(false);
    m_state.requestFocus(GateViewState::Focus::screen);
}

void GateSideActions::closeCheckField()
{
    m_state.setDraftCheck(QString());
    m_state.setAddingCheck(false);
    m_state.requestFocus(GateViewState::Focus::screen);
}

#include "moc_gate_side_actions.cpp"
