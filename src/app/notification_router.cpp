#include "app/notification_router.h"

#include "app/app_state.h"
#include "platform/notifier.h"

#include <QDir>

NotificationRouter::NotificationRouter(Notifier& notifier, Hooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks))
{
    connect(&notifier, &Notifier::opened, this, &NotificationRouter::open);
}

void NotificationRouter::open(const NotificationDestination& destination) const
{
    // A checkout goes to the window showing it, compared as a clean path; the
    // request itself keeps the path as posted.
    AppState& state = destination.kind == NotificationDestination::Kind::checkout
                          ? m_hooks.stateShowing(QDir::cleanPath(destination.path))
                          : m_hooks.frontState();
    show(state, destination);
}

void NotificationRouter::show(AppState& state, const NotificationDestination& destination)
{
    switch (destination.kind) {
    case NotificationDestination::Kind::project:
        state.openSection(BenchSection::planning);
        state.place().setOpenProjectID(destination.project);
        return;
    case NotificationDestination::Kind::checkout:
        state.openSection(BenchSection::code);
        state.codeRequests().setCodeCheckoutRequest(destination.path);
        return;
    case NotificationDestination::Kind::change:
        state.openSection(BenchSection::planning);
        state.closeModals();
        state.place().setOpenProjectID(destination.project);
        state.gate().setGateProjectID(destination.project);
        state.gate().setGatePullRequestNodeID(destination.nodeID);
        state.gate().setGateClosedChange(std::nullopt);
        return;
    case NotificationDestination::Kind::services:
        break;
    }
    state.openSection(BenchSection::dashboard);
    state.place().setTavrinTab(TavrinTab::services);
}

#include "moc_notification_router.cpp"
