#pragma once

#include "app/app_state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

// Reports each change of a window's location to its state as the move away
// from the location shown before. An operation that sets several parts of the
// location one after another (a restore, opening a section) is one move: the
// watch looks once the operation has returned to the event loop.
class LocationWatch : public QObject {
    Q_OBJECT

public:
    explicit LocationWatch(AppState& state, QObject* parent = nullptr);

    // Reports the move now instead of at the next turn.
    void settle();

private:
    QPointer<AppState> m_state;
    BenchLocation m_shown;
    QTimer m_settle;
};
