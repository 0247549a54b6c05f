#pragma once

#include "forge/opened_change.h"
#include "forge/sync_service.h"
#include "project/new_change_flow.h"

#include <QObject>

class PullRequestCache;

// One open of a change, from the push to the reading-in. It belongs to the
// window, not to the modal: closing the modal midway leaves the change to be
// opened on the forge, but then nothing is done to the window, also when the
// modal is opened again for the same project meanwhile. It ends itself when
// done.
class NewChangeOpening : public QObject {
    Q_OBJECT
public:
    NewChangeOpening(AppState& appState, ModelContext& context, QUuid projectID, std::shared_ptr<NewChangeState> state,
                     NewChangeFlow::Services services);

    void start();

private:
    // Sends the request as the state holds it once the push is over.
    void send();
    void arrived(const OpenedChange& change);
    // Attempt `attempt` (0 to 5) of reading the opened change into the
    // project's cached requests.
    void readIn(int attempt, const OpenedChange& change);
    void finish(const OpenedChange& change, PullRequestCache* cached);
    void fail(const QString& problem);
    // The modal this open started from still shows: its window has not
    // closed it or turned it to anything else since, not even for a while.
    bool modalShowsProject() const;

    AppState& m_appState;
    ModelContext& m_context;
    QUuid m_projectID;
    std::shared_ptr<NewChangeState> m_state;
    NewChangeFlow::Services m_services;
    SyncService m_sync;
    bool m_modalLeft = false;
};
