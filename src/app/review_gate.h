#pragma once

#include "forge/closed_change.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// Which change a bench window's review gate shows: the project, and either
// one of its cached pull or merge requests by node id or a closed change.
class ReviewGate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    std::optional<QUuid> gateProjectID() const { return m_gateProjectID; }
    void setGateProjectID(std::optional<QUuid> id);
    std::optional<QString> gatePullRequestNodeID() const { return m_gatePullRequestNodeID; }
    void setGatePullRequestNodeID(std::optional<QString> nodeID);
    std::optional<ClosedChange> gateClosedChange() const { return m_gateClosedChange; }
    void setGateClosedChange(std::optional<ClosedChange> change);

    bool showsGate() const { return m_gateProjectID.has_value(); }
    // Shows no change.
    void close();

Q_SIGNALS:
    void gateProjectIDChanged();
    void gatePullRequestNodeIDChanged();
    void gateClosedChangeChanged();

private:
    std::optional<QUuid> m_gateProjectID;
    std::optional<QString> m_gatePullRequestNodeID;
    std::optional<ClosedChange> m_gateClosedChange;
};
