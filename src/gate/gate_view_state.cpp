/*
 * Keeps the state of one gate screen: the inputs handed in as a whole, plus the selection, drafts,
 * and merge and push flags set along the way. Nearly all setters go through assign, which emits
 * changed only for a real difference, and views redraw on that signal. Answers such as rules,
 * checksState or metaLine are worked out from the inputs at each call, so there is no stored
 * result to bring up to date. Merging and retargeting go out through callbacks, whose answers
 * return as a problem or none.
 */
#include "gate/gate_view_state.h"

#include "model/bench_save.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "platform/counted_text.h"

#include <QPointer>

using namespace Qt::StringLiterals;

GateViewState::GateViewState(ModelContext& context, Inputs inputs, QObject* parent)
    : QObject(parent), m_context(context), m_inputs(std::move(inputs))
{}

// Emits once for each field that changes, so two setters in a row let listeners see the state
// between them. Their order matters wherever the two values belong together.
template <typename T> void GateViewState::assign(T& field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT changed();
}

// Emits without comparing. The selection stays as it was, and the range check in selectedFile
// covers an index that the new list of files does not have.
void GateViewState::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    Q_EMIT changed();
}

void GateViewState::setSelection(int index)
{
    assign(m_selection, index);
}

void GateViewState::setMode(DiffMode mode)
{
    assign(m_mode, mode);
}

void GateViewState::setShowCommits(bool shown)
{
    assign(m_showCommits, shown);
}

void GateViewState::setMerging(bool merging)
{
    assign(m_isMerging, merging);
}

void GateViewState::setPushing(bool pushing)
{
    assign(m_isPushing, pushing);
}

void GateViewState::setProblem(std::optional<QString> problem)
{
    assign(m_problem, std::move(problem));
}

void GateViewState::setDraftCheck(const QString& text)
{
    assign(m_draftCheck, text);
}

void GateViewState::setAddingCheck(bool adding)
{
    assign(m_isAddingCheck, adding);
}

void GateViewState::setDraftNote(const QString& text)
{
    assign(m_draftNote, text);
}

void GateViewState::setNoteLine(std::optional<qint64> line)
{
    assign(m_noteLine, line);
}

void GateViewState::setWritingNote(bool writing)
{
    assign(m_isWritingNote, writing);
}

void GateViewState::setShowsDescriptionEarly(bool shown)
{
    assign(m_showsDescriptionEarly, shown);
}

void GateViewState::requestFocus(Focus focus)
{
    Q_EMIT focusRequested(focus);
}

QString GateViewState::forgeName() const
{
    return subject().provider == Provider::gitlab ? u"GitLab"_s : u"GitHub"_s;
}

std::optional<GateFile> GateViewState::selectedFile() const
{
    if (m_selection < 0 || m_selection >= files().size())
        return std::nullopt;
    return files().at(m_selection);
}

bool GateViewState::isRead(const GateFile& file) const
{
    // With no record every file counts as unread.
    return record() && record()->readFileIDs().contains(file.id);
}

// Gives the first failed check in the pipeline's order. An empty answer can mean that no check
// failed, but also that there is no pipeline or no list of checks.
std::optional<QString> GateViewState::failingCheck() const
{
    if (!pipeline() || !pipeline()->checks)
        return std::nullopt;
    for (const CommitPipeline::Check& check : *pipeline()->checks)
        if (check.state == CIState::failed)
            return check.name;
    return std::nullopt;
}

std::optional<CIState> GateViewState::checksState() const
{
    // The pipeline's verdict goes first; the state kept with the subject fills in when there is no
    // pipeline or it has no verdict.
    if (pipeline())
        if (const std::optional<CIState> state = pipeline()->checksState())
            return state;
    return subject().checks;
}

std::optional<CommitPipeline::Deployment> GateViewState::previewDeployment() const
{
    if (!pipeline() || !pipeline()->deployments)
        return std::nullopt;
    // Takes the first match in any letter case, so "Preview-web" counts; a skipped deployment is
    // passed over even if its name fits.
    for (const CommitPipeline::Deployment& deployment : *pipeline()->deployments)
        if (deployment.state != CIState::skipped && deployment.environment.contains(u"preview", Qt::CaseInsensitive))
            return deployment;
    return std::nullopt;
}

GateRules GateViewState::rules(const QDateTime& now) const
{
    QStringList fileIDs;
    for (const GateFile& file : files())
        fileIDs.append(file.id);
    // Keys of files that left the change never stand in for a file still to read.
    const qint64 readCount = record() ? record()->readCount(fileIDs) : 0;
    // The list is copied into the lambda below, so the returned rules keep answering for this
    // moment even if the record changes later.
    const QStringList ticked = record() ? record()->tickedItems() : QStringList();
    return GateRules{
        .subject = subject(),
        .fileCount = files().size(),
        .readCount = readCount,
        .checklist = remote() ? remote()->reviewChecklist() : QStringList(),
        .isTicked = [ticked](const QString& item) { return ticked.contains(item); },
        .coolingHours = m_inputs.coolingHours,
        .checksState = checksState(),
        .failingCheck = failingCheck(),
        .unpushed = m_inputs.unpushed,
        .now = now,
    };
}

// A change from fix into main that is 3 days old begins "fix → main · 3 days old", followed by the
// number of files.
QString GateViewState::metaLine(const QDateTime& now) const
{
    const qsizetype count = files().size();
    return subject().headRefName + u" \u2192 "_s + subject().baseRefName + u" \u00B7 "_s + subject().ageText(now) +
           u" old \u00B7 "_s + countedText(count, u"file", u"files");
}

QString GateViewState::mergeStateLine() const
{
    switch (subject().mergeable) {
    case MergeableState::mergeable:
        return u"Merges cleanly into "_s + subject().baseRefName;
    case MergeableState::conflicting:
        return u"Conflicts with "_s + subject().baseRefName;
    case MergeableState::unknown:
        break;
    }
    return forgeName() + u" is still working out whether this merges"_s;
}

// Does not wrap around. With three files and the last selected, a step of 1 aims at index 3, so
// nothing changes and false tells GateView that the key was not used.
bool GateViewState::moveSelection(int step)
{
    const int target = m_selection + step;
    if (target < 0 || target >= files().size())
        return false;
    setSelection(target);
    return true;
}

// Asks for the focus even when the index is unchanged, so that choosing a file gives the keys back
// to the screen.
void GateViewState::selectFile(int index)
{
    setSelection(index);
    requestFocus(Focus::screen);
}

void GateViewState::markReadAndAdvance()
{
    const std::optional<GateFile> file = selectedFile();
    if (!file || !record())
        return;
    QStringList fileIDs;
    for (const GateFile& each : files())
        fileIDs.append(each.id);
    record()->markRead(file->id, fileIDs, QDateTime::currentDateTimeUtc());
    save();
    // On the last file the selection stays where it is.
    if (m_selection < files().size() - 1)
        setSelection(m_selection + 1);
    // The record has changed without assign knowing of it, and on the last file the selection does
    // not move either, so without this signal the new mark would not be drawn.
    Q_EMIT changed();
}

// The focus is asked for last, after listeners have heard of the line and the writing flag that go
// with the note field.
void GateViewState::beginNote(qint64 line)
{
    setNoteLine(line);
    setWritingNote(true);
    requestFocus(Focus::noteField);
}

void GateViewState::startMerge()
{
    // A second start during a merge ends here, before it can clear the problem or call onMerge
    // again.
    if (m_isMerging || !actions().onMerge)
        return;
    setProblem(std::nullopt);
    // Set before onMerge is called, because the answer may come during that call; set afterwards,
    // the flag would stay true for good.
    setMerging(true);
    // The merge runs to its end even when the screen goes first.
    actions().onMerge([self = QPointer(this)](std::optional<QString> problem) {
        if (!self)
            return;
        // The problem is stored while the merge still counts as running, so no listener sees it
        // ended with its outcome missing. An empty problem means success.
        self->setProblem(std::move(problem));
        self->setMerging(false);
    });
}

// Unlike a merge, this leaves an earlier problem standing until the answer comes, and an answer
// without a problem then clears it.
void GateViewState::retarget(const QString& base)
{
    if (!actions().onRetarget)
        return;
    actions().onRetarget(base, [self = QPointer(this)](std::optional<QString> problem) {
        if (self)
            self->setProblem(std::move(problem));
    });
}

void GateViewState::save()
{
    // A failed save is recorded in the store's health; the edit stays in memory.
    (void)saveBench(m_context);
}

#include "moc_gate_view_state.cpp"
