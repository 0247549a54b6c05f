#pragma once

#include "screenkit/address_opener.h"
#include "stack/service_snapshot.h"
#include "stackview/account_environment.h"
#include "stackview/project_list_writes.h"
#include "stackview/rebuilt_column.h"
#include "status/service_state.h"
#include "ui/modal_shell.h"

#include <QStringList>
#include <QUuid>

#include <optional>

class ModelContext;
class QVBoxLayout;

// One watched platform opened over the services tab: its health as the watch
// last read it, its open incidents, the account projects it is on, and the
// ways to put it on another project, take it off one, or stop watching it.
// Every change goes to the account; the view follows the stack caches, and
// closes itself once its platform has left them.
class ExpandedService : public ModalShell {
    Q_OBJECT
public:
    ExpandedService(AccountEnvironment environment, ModelContext& context, AddressOpener::Launch openLink,
                    QUuid serviceID, std::optional<ServiceState> state, std::function<void()> onDismiss,
                    QWidget* parent = nullptr);

    // The platform's row in the caches, as a snapshot; none once it has gone.
    std::optional<ServiceSnapshot> snapshot() const;
    // The account projects the platform could be put on, as a file manager
    // orders names.
    QStringList addableProjects() const;
    // The projects it is on, in code-point order.
    static QStringList attachedInOrder(QStringList projects);
    // The word for a level of health.
    static QString indicatorWord(ServiceIndicator indicator);
    // The line of the incidents block when no incident is listed.
    static QString quietIncidentsLine(const std::optional<ServiceState>& state);

    ProjectListWrites& writes() { return m_writes; }
    std::optional<QString> failure() const;

    void toggleAdding();
    void choose(const QString& project);
    void attachChosen();
    void removeTapped(const QString& project);
    void stopWatching();

private:
    void rebuild();
    QWidget* statusHeader(QWidget* parent) const;
    QWidget* incidentsBlock(QWidget* parent) const;
    QWidget* projectsBlock(const ServiceSnapshot& snapshot, QWidget* parent);
    void openLink(const QString& address) const;

    AccountEnvironment m_environment;
    ModelContext& m_context;
    AddressOpener::Launch m_openLink;
    QUuid m_serviceID;
    std::optional<ServiceState> m_state;
    std::function<void()> m_onDismiss;
    ProjectListWrites m_writes;
    RebuiltColumn m_column;
    QWidget* m_stop = nullptr;
    QWidget* m_statusPage = nullptr;

    bool m_addingProject = false;
    QString m_chosenProject;
    std::optional<QString> m_confirmingRemoval;
    bool m_stopping = false;
    std::optional<QString> m_stopFailure;
    bool m_dismissed = false;
};
