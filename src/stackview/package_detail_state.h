#pragma once

#include "account/tavrin_client.h"
#include "stack/package_snapshot.h"
#include "stackview/account_environment.h"
#include "stackview/project_list_writes.h"

#include <QObject>

#include <functional>
#include <optional>

class ModelContext;
class TavrinProjectRef;

// One watched package opened from the dashboard: what the caches say of it and
// of every project that uses it, and the writes the detail makes to the
// account (skip, attach, detach with a second click, remove), one at a time.
// Changes to the package's project list go through the stack's serialised
// project-list writes, so two quick changes (attach one project, then
// another) keep both. Use on the interface thread.
class PackageDetailState : public QObject {
    Q_OBJECT
public:
    // One project that uses the package, as its row shows it.
    struct ProjectRow {
        QString name;
        // The project's own version, else the installed one.
        std::optional<QString> version;
        // None when the latest is skipped or the version is the latest.
        std::optional<PackageBump> jump;
        // The project's analysis of the package, looked up only for a row
        // with a jump and a project with a repository.
        const TavrinAnalysis* analysis = nullptr;
        // Whether the name opens the project: an account project has it.
        bool known = false;
    };

    PackageDetailState(AccountEnvironment environment, ModelContext& caches, QUuid packageID,
                       std::function<void()> onDismiss, QObject* parent = nullptr);

    // Read again from the caches; none once the package has left them.
    const std::optional<PackageSnapshot>& snapshot() const { return m_snapshot; }
    void reload();

    bool latestSkipped() const;
    // The package's jump, none while the latest is skipped.
    std::optional<PackageBump> jump() const;
    // The projects the package is on: the list last written here until the
    // caches bring it back, else the caches' list.
    QStringList projects() const;
    // Rows for `projects()`, in plain text order.
    QList<ProjectRow> rows() const;
    // Account projects the package is not on, in the order a file manager
    // lists names.
    QStringList addableProjects() const;
    // The skip button shows: a latest version that is behind or skipped.
    bool offersSkip() const;

    bool working() const { return m_working || m_writes.working(); }
    std::optional<QString> failure() const { return m_failure ? m_failure : m_writes.failure(); }
    const std::optional<QString>& confirmingRemoval() const { return m_confirmingRemoval; }
    bool addingProject() const { return m_addingProject; }
    const QString& chosenProject() const { return m_chosenProject; }
    void setChosenProject(const QString& name);

    void toggleAdding();
    void toggleSkip();
    void attachProject();
    // The first click asks "sure?"; the second on the same project writes.
    void detachProject(const QString& name);
    void removePackage();

Q_SIGNALS:
    void changed();

private:
    using Operation = std::function<void(const TavrinClient&, const QObject*, TavrinClient::Done<void>)>;
    // One write at a time; on success the stack is read again and `after` runs.
    void perform(const Operation& operation, std::function<void()> after);
    void writeProjects(const QString& project, ProjectListWrites::Change change, std::function<void()> written);

    AccountEnvironment m_environment;
    ModelContext& m_caches;
    QUuid m_packageID;
    std::function<void()> m_onDismiss;
    std::optional<PackageSnapshot> m_snapshot;
    QList<TavrinAnalysis*> m_analyses;
    QList<TavrinProjectRef*> m_refs;
    ProjectListWrites m_writes;
    bool m_working = false;
    std::optional<QString> m_failure;
    std::optional<QString> m_confirmingRemoval;
    bool m_addingProject = false;
    QString m_chosenProject;
};
