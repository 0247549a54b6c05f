/*
 * Moves the window between places and keeps the history that leads back. A location is a snapshot
 * of the section, view, tab, open project, changes and gate; leaving one adds it to the history,
 * and restoring one writes it back field by field. The restoring flag links the two, so that going
 * back isn't itself recorded as a move.
 */
#include "app/app_state.h"

#include "model/pull_request_cache.h"
#include "model/project.h"
#include "model/week.h"
#include "platform/calendar.h"

// Checked from the topmost layer down, as several fields can be set together: opening a gate also
// sets the open project, and the title must then be "change", not "project".
QString AppState::Location::title() const
{
    if (gateProject)
        return QStringLiteral("change");
    if (changes)
        return QStringLiteral("changes");
    if (project)
        return QStringLiteral("project");
    switch (section) {
    case BenchSection::planning:
        return rawText(view);
    case BenchSection::code:
        return QStringLiteral("code");
    case BenchSection::dashboard:
        return QStringLiteral("stack");
    }
    return {};
}

AppState::Location AppState::location() const
{
    return {m_benchSection,   m_benchView,     m_tavrinTab,
            m_openProjectID,  m_changesProjectID, m_gateProjectID,
            m_gatePullRequestNodeID, m_gateClosedChange};
}

// With no history, back is named after the current planning view.
QString AppState::backTitle() const
{
    return m_history.isEmpty() ? rawText(m_benchView) : m_history.last().title();
}

void AppState::noteLeaving(const Location& old)
{
    // Coming back to planning reopens the project that was open when the
    // window left it, whether the move was the user's or a restore.
    if (old.section == BenchSection::planning && m_benchSection != BenchSection::planning)
        setPlanningProjectID(old.project);
    // Set by restore() and used up here, so one restore suppresses one entry. The planning project
    // above is noted first, because that must happen for restores too.
    if (m_isRestoring) {
        setIsRestoring(false);
        return;
    }
    // Only the newest entry is compared, so a place may occur again further back.
    if (!m_history.isEmpty() && m_history.last() == old)
        return;
    QList<Location> history = m_history;
    history.append(old);
    // Drops the oldest entries: one over the limit removes one from the front.
    if (history.size() > historyLimit)
        history.remove(0, history.size() - historyLimit);
    setHistory(std::move(history));
}

void AppState::restore(const Location& location)
{
    // Must be set before the fields below change, so that the move they make is seen as a restore.
    setIsRestoring(true);
    closeModals();
    setBenchSection(location.section);
    setBenchView(location.view);
    setTavrinTab(location.tab);
    setOpenProjectID(location.project);
    setChangesProjectID(location.changes);
    setGateProjectID(location.gateProject);
    setGatePullRequestNodeID(location.gatePullRequest);
    setGateClosedChange(location.gateClosed);
}

void AppState::closeModals()
{
    setCreating(std::nullopt);
    setEditingProjectID(std::nullopt);
    setEditingTaskID(std::nullopt);
    setTaskModalID(std::nullopt);
    setFinishingProjectID(std::nullopt);
    setRepoPickerProjectID(std::nullopt);
    setOpeningChangeProjectID(std::nullopt);
    setOpeningChangeBranch(std::nullopt);
    setDeletingBranches(false);
    setDeletingWorktrees(false);
    setPeekProjectID(std::nullopt);
    setStackPeekProjectID(std::nullopt);
    setWebPage(std::nullopt);
    // Moving on answers a waiting link confirmation with no.
    setPendingCodeLink(std::nullopt);
}

void AppState::openSection(BenchSection section)
{
    closeModals();
    setGateProjectID(std::nullopt);
    setGatePullRequestNodeID(std::nullopt);
    setGateClosedChange(std::nullopt);
    setChangesProjectID(std::nullopt);
    setOpenProjectID(std::nullopt);
    setBenchSection(section);
}

void AppState::openGate(const Project& project, const PullRequestCache& request)
{
    closeModals();
    setOpenProjectID(project.id());
    setGateProjectID(project.id());
    setGatePullRequestNodeID(request.nodeID());
    setGateClosedChange(std::nullopt);
}

void AppState::focusProject(const QString& projectName, const QUuid& packageID)
{
    setProjectFocus(ProjectFocus{projectName, packageID});
    setTavrinTab(TavrinTab::projects);
}

// Negative values go back. The anchor ends up on a week's start whatever day it was on, so 0 moves
// it to the start of its own week.
void AppState::shiftWeek(int weeks)
{
    const Calendar calendar = Calendar::current();
    setWeekAnchor(Week(m_weekAnchor, calendar).shifted(weeks, calendar).start());
}

void AppState::openSearch()
{
    // An empty query means an open bar without text, no query a closed one; text already typed is
    // kept.
    if (!m_benchQuery)
        setBenchQuery(QString());
    // Always announced, so an open bar takes the focus again.
    ++m_benchSearchFocus;
    Q_EMIT benchSearchFocusChanged();
}

void AppState::openNewChange(const Project& project, const LocalBranch& branch)
{
    // The branch is set first, so it is in place once the project ID opens the modal.
    setOpeningChangeBranch(branch);
    setOpeningChangeProjectID(project.id());
}
