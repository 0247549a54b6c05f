#pragma once

#include "project/project_screen_fixture.h"

#include "model/bench_save.h"
#include "model/remote_source.h"
#include "tasks/task_branch_start.h"
#include "tasks/task_modal_state.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>

// A git repository in a temporary folder with one commit on "main".
class GitCheckout {
public:
    GitCheckout()
    {
        git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        QFile file(m_dir.filePath(QStringLiteral("README")));
        (void)file.open(QIODevice::WriteOnly);
        file.write("lathe\n");
        file.close();
        git({QStringLiteral("add"), QStringLiteral("README")});
        git({QStringLiteral("-c"), QStringLiteral("user.name=T"), QStringLiteral("-c"),
             QStringLiteral("user.email=t@t"), QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
             QStringLiteral("first")});
    }

    QString path() const { return m_dir.path(); }

    int git(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral("git"), arguments);
        process.waitForFinished(30000);
        return process.exitCode();
    }

    bool hasBranch(const QString& name) const
    {
        return git({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                    QStringLiteral("refs/heads/") + name}) == 0;
    }

private:
    QTemporaryDir m_dir;
};

class TaskModalFixture : public ProjectScreenTest {
protected:
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        project = makeProject(QStringLiteral("Lathe"));
        auto* remote = context->insert(ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("lathe"),
                                                                       QString(), Provider::github));
        remote->setCachedDefaultBranch(QStringLiteral("main"));
        project->setRemote(remote);
        bare = makeProject(QStringLiteral("Sketches"));
        ASSERT_TRUE(saveBench(*context));
        wide.setBranchPrefix(BranchPrefix::feature);
    }

    std::unique_ptr<TaskModalState> creating(Project* into)
    {
        state.modals().setCreating(BenchModals::Creating::task);
        auto modal = std::make_unique<TaskModalState>(state, *context, &undo, branchStart, into);
        modal->load();
        return modal;
    }

    std::unique_ptr<TaskModalState> editing(ProjectTask& task)
    {
        state.modals().setTaskModalID(task.id());
        auto modal = std::make_unique<TaskModalState>(state, *context, &undo, branchStart, task, *task.project());
        modal->load();
        modal->startEditing();
        return modal;
    }

    // The window no longer asks for the modal.
    bool closed() const { return !state.modals().creating() && !state.modals().taskModalID(); }

    qsizetype storedTasks() { return context->count<ProjectTask>().value_or(-1); }

    GitCheckout checkout;
    int locates = 0;
    // Branches start in the checkout here; the forge is never asked.
    TaskBranchStart branchStart{[this](const Project&) -> std::optional<QString> {
                                    ++locates;
                                    return checkout.path();
                                },
                                SyncService::ForgeFactory()};
    QUndoStack undo;
    Project* project = nullptr;
    Project* bare = nullptr;
};

// A small file with the given text, in a folder of its own.
inline QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}
