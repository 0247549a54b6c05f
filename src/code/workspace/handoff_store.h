#pragma once

#include "code/workspace/agent_handoff.h"

#include <QByteArray>
#include <QObject>

class Defaults;

// The hand-off records of the whole app, kept under "codeHandoffs": one store
// that every window reads and writes, so that a record one window adds is
// never lost to another window writing back an older copy. Each change
// starts from what is stored at that moment and stores the result.
class HandoffStore : public QObject {
    Q_OBJECT

public:
    // The store over `defaults`, made on first use and kept with them.
    static HandoffStore& of(Defaults& defaults);

    const AgentHandoff::Handoffs& handoffs() const { return m_handoffs; }
    bool contains(const QString& path) const { return m_handoffs.contains(path); }

    // Stores the record of a worktree. A branch git would refuse is never
    // recorded (false), since every use of a record runs git with it.
    bool set(const QString& path, const AgentHandoff::Handoff& handoff);
    void remove(const QString& path);

    // The stored form: a JSON object from worktree path to record. A value
    // that is no such object reads as no records; a record of the wrong shape,
    // or whose branch git would refuse, is left out alone.
    static AgentHandoff::Handoffs decode(const QByteArray& data);
    static QByteArray encode(const AgentHandoff::Handoffs& handoffs);

Q_SIGNALS:
    // The records changed, whoever stored them.
    void changed();

private:
    explicit HandoffStore(Defaults& defaults);
    void reload();
    void store(AgentHandoff::Handoffs handoffs);

    Defaults& m_defaults;
    AgentHandoff::Handoffs m_handoffs;
};
