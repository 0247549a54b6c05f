/*
 * Builds a project's context menu and carries out its one destructive entry. make reads the
 * project once and adds only the entries that apply at that moment; popup shows that menu and lets
 * it delete itself. Deleting goes through three steps: confirmDiscard asks, its Delete button
 * looks the project up again, and discardAgentTasks removes the tasks and saves. The entries that
 * open something hand over to AppState or to the caller's openWindow.
 */
#include "screenkit/project_links_menu.h"

#include "app/app_state.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"
#include "ui/outside_text.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace ProjectLinksMenu {

namespace {

void confirmDiscard(ModelContext& context, Project& project, qsizetype count, QWidget* parent)
{
    auto* box = new QMessageBox(
        QMessageBox::Warning, discardTitle(count),
        QStringLiteral("Only the ones you have not looked at yet. Everything else on %1 stays.").arg(project.name()),
        QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("discardAgentTasks"));
    OutsideText::plain(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    // Needs no handler, as closing the box is all it does. Being the only reject button, it also
    // answers Escape.
    box->addButton(QStringLiteral("Keep them"), QMessageBox::RejectRole);
    // The project may go while the question is up: it is looked up again by id.
    QObject::connect(remove, &QPushButton::clicked, box, [&context, id = project.id()] {
        // A failed fetch counts as an empty list, so nothing is deleted.
        const QList<Project*> projects = context.fetch<Project>().value_or(QList<Project*>{});
        for (Project* live : projects)
            if (live->id() == id && !live->isDeleted())
                discardAgentTasks(context, *live);
    });
    // Returns at once without waiting for the answer, which is why the box is on the heap, deletes
    // itself when closed, and leaves the work to the lambda above.
    box->open();
}

} // namespace

QString discardTitle(qsizetype count)
{
    return count == 1 ? QStringLiteral("Delete the task an agent added?")
                      : QStringLiteral("Delete %1 tasks agents added?").arg(count);
}

void discardAgentTasks(ModelContext& context, Project& project)
{
    for (ProjectTask* task : project.unseenAgentTasks())
        context.remove(task);
    (void)saveBench(context);
}

QMenu* make(AppState& state, ModelContext& context, Project& project, const OpenWindow& openWindow, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("projectLinks"));
    const QUuid id = project.id();
    QObject::connect(menu->addAction(QStringLiteral("Open Project")), &QAction::triggered, menu, [&state, id] {
        state.closeModals();
        state.place().setOpenProjectID(id);
    });
    const RemoteSource* remote = project.remote();
    // Empty for a project with no remote or a deleted one. Each code entry below depends on it,
    // the pull requests included.
    const std::optional<QString> codePath =
        remote && !remote->isDeleted() ? std::optional(remote->fullName()) : std::nullopt;
    if (codePath) {
        QObject::connect(menu->addAction(QStringLiteral("Open in Code")), &QAction::triggered, menu,
                         [&state, &project] { state.openInCode(project); });
        if (!project.pullRequests().isEmpty())
            QObject::connect(menu->addAction(QStringLiteral("Pull Requests")), &QAction::triggered, menu,
                             [&state, &project] { state.openChanges(project); });
    }
    menu->addSeparator();
    // A host that cannot open windows offers none.
    if (openWindow)
        QObject::connect(menu->addAction(QStringLiteral("Open in New Window")), &QAction::triggered, menu,
                         [openWindow, id] { openWindow({.section = BenchSection::planning, .project = id}); });
    // The path is copied into the lambda, since codePath is a local that is gone by the time the
    // entry is chosen.
    if (openWindow && codePath)
        QObject::connect(
            menu->addAction(QStringLiteral("Open Code in New Window")), &QAction::triggered, menu,
            [openWindow, path = *codePath] { openWindow({.section = BenchSection::code, .codeRemotePath = path}); });
    const qsizetype count = project.unseenAgentTasks().size();
    if (count >= 1) {
        menu->addSeparator();
        const QString title = count == 1 ? QStringLiteral("Delete the Task an Agent Added…")
                                         : QStringLiteral("Delete the %1 Tasks Agents Added…").arg(count);
        // Bound to `parent` where the other entries are bound to the menu: the question is shown
        // over `parent` and outlasts the menu.
        QObject::connect(menu->addAction(title), &QAction::triggered, parent,
                         [&context, &project, count, parent] { confirmDiscard(context, project, count, parent); });
    }
    return menu;
}

void popup(AppState& state, ModelContext& context, Project& project, const OpenWindow& openWindow, QWidget* parent,
           const QPoint& global)
{
    QMenu* menu = make(state, context, project, openWindow, parent);
    // make leaves the menu to live as long as `parent`; without this, each right click would leave
    // another one behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

} // namespace ProjectLinksMenu
