#include "app/app_state.h"

#include "app/app_wide.h"
#include "app/tavrin_link.h"
#include "git/git_ref_name.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "platform/log.h"
#include "stack/upgrade_report.h"

#include <QFileInfo>

namespace {

QString repositoryPath(const RemoteSource& remote)
{
    return remote.owner() + QLatin1Char('/') + remote.repo();
}

// Branch names reach git's command line when the code section checks them out
// or makes a worktree, and they come from agents and synced rows; a name git
// would refuse, or one that reads as an option, goes no further.
bool isUsableBranch(const QString& branch, const char* what)
{
    if (GitRefName::isValidBranch(branch))
        return true;
    qCWarning(lcHandoff, "Refused the branch “%s” for %s: %s", qPrintable(branch), what,
              qPrintable(GitRefName::invalidBranchReason()));
    return false;
}

// The task's attachments that are still on disk, in the order of the rows.
QList<QUrl> attachmentURLs(const ProjectTask& task)
{
    QList<QUrl> urls;
    ModelContext* context = task.modelContext();
    if (!context)
        return urls;
    for (const TaskFile* file : TaskAttachments::files(task.id(), *context)) {
        const std::expected<QString, FileError> path = TaskAttachments::location(*file);
        if (path && QFileInfo(*path).isFile())
            urls.append(QUrl::fromLocalFile(*path));
    }
    return urls;
}

} // namespace

void AppState::openInCode(const Project& project, const std::optional<QString>& branch,
                          const std::optional<QString>& draft)
{
    const RemoteSource* remote = project.remote();
    if (!remote)
        return;
    if (branch && !isUsableBranch(*branch, "opening code"))
        return;
    m_codeRequests.setCodeRequest(
        CodeRequests::Request{repositoryPath(*remote), branch, draft, std::nullopt, std::nullopt});
    openSection(BenchSection::code);
}

void AppState::openLink(const TavrinLink& link)
{
    switch (link.kind()) {
    case TavrinLink::Kind::project:
        openSection(BenchSection::planning);
        m_place.setOpenProjectID(link.id());
        return;
    case TavrinLink::Kind::task:
        openSection(BenchSection::planning);
        m_modals.setTaskModalID(link.id());
        return;
    case TavrinLink::Kind::code:
        // Only asks: opening a repository can make a worktree or switch a
        // branch, which a link from a web page or another program may not do
        // unseen.
        if (link.branch() && !isUsableBranch(*link.branch(), "a link"))
            return;
        m_codeRequests.setPendingCodeLink(CodeRequests::Request{link.remotePath(), link.branch()});
        return;
    }
}

void AppState::confirmCodeLink()
{
    std::optional<CodeRequests::Request> request = m_codeRequests.pendingCodeLink();
    if (!request)
        return;
    m_codeRequests.setPendingCodeLink(std::nullopt);
    m_codeRequests.setCodeRequest(std::move(request));
    openSection(BenchSection::code);
}

void AppState::declineCodeLink()
{
    m_codeRequests.setPendingCodeLink(std::nullopt);
}

void AppState::startHandover(Project& project, ProjectTask& task, Notice notice, AgentView view)
{
    if (!project.remote())
        return;
    if (notice == Notice::shown)
        m_handover.showHandover(task.title());
    if (task.column() == TaskColumn::todo || task.column() == TaskColumn::review) {
        const double last = project.nextSortIndex(TaskColumn::doing);
        task.setColumn(TaskColumn::doing);
        task.setSortIndex(last);
    }
    // The batch-upgrade task goes with the upgrade as the caches know it now,
    // whatever its note said when it was filed.
    const std::optional<QString> work =
        task.modelContext() ? UpgradeReport::briefForTask(task, project, *task.modelContext()) : std::nullopt;
    if (task.branchName()) {
        handOverTask(project, task, work, view);
        return;
    }

    const AgentHandoff::BranchNamer& namer = AgentHandoff::branchNamer();
    if (!namer) {
        qCWarning(lcHandoff, "Not handing “%s” over: nothing can name its branch yet", qPrintable(task.title()));
        m_handover.setHandingOver(std::nullopt);
        return;
    }
    m_wide.showReadStatus(QStringLiteral("Asking Claude to name the branch…"));
    // The task and its project stay alive while the name is on its way; the
    // window may close meanwhile, and then only the task keeps the name.
    auto heldProject = std::static_pointer_cast<Project>(project.shared_from_this());
    auto heldTask = std::static_pointer_cast<ProjectTask>(task.shared_from_this());
    namer(task.title(), task.issueRef(), m_wide.branchPrefix(),
          [self = QPointer(this), heldProject, heldTask, view, work](const QString& name) {
              if (name.isEmpty() || !isUsableBranch(name, "a task")) {
                  if (self)
                      self->m_handover.setHandingOver(std::nullopt);
                  return;
              }
              if (!heldTask->branchName())
                  heldTask->setBranchName(name);
              // Also keeps the move to doing. A failure is on the store-health
              // record; the hand-over goes on with the branch in memory.
              if (ModelContext* context = heldTask->modelContext())
                  (void)saveBench(*context);
              if (self)
                  self->handOverTask(*heldProject, *heldTask, work, view);
          });
}

void AppState::handOverTask(const Project& project, const ProjectTask& task, const std::optional<QString>& work,
                            AgentView view)
{
    const RemoteSource* remote = project.remote();
    const std::optional<QString> branch = task.branchName();
    if (!remote || !branch || !isUsableBranch(*branch, "a hand-over")) {
        m_handover.setHandingOver(std::nullopt);
        return;
    }
    const QString path = repositoryPath(*remote);
    const QString base = remote->cachedDefaultBranch();
    qCWarning(lcHandoff, "Handing “%s” to an agent, on %s in %s", qPrintable(task.title()), qPrintable(*branch),
              qPrintable(path));

    AgentHandoff::Brief brief{
        .title = task.title(),
        .note = task.note(),
        .issue = task.issueRef(),
        .branch = *branch,
        .base = base.isEmpty() ? std::nullopt : std::optional(base),
        .remotePath = path,
        .work = work,
        .attachments = attachmentURLs(task),
        .inChat = view == AgentView::chat,
    };
    m_codeRequests.setCodeRequest(
        CodeRequests::Request{path, std::nullopt, std::nullopt, std::nullopt, std::move(brief)});
    openSection(BenchSection::code);
}
