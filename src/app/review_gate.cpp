#include "app/review_gate.h"

#include "app/set_announced.h"

void ReviewGate::setGateProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_gateProjectID, id, &ReviewGate::gateProjectIDChanged);
}

void ReviewGate::setGatePullRequestNodeID(std::optional<QString> nodeID)
{
    setAnnounced(*this, m_gatePullRequestNodeID, std::move(nodeID), &ReviewGate::gatePullRequestNodeIDChanged);
}

void ReviewGate::setGateClosedChange(std::optional<ClosedChange> change)
{
    setAnnounced(*this, m_gateClosedChange, std::move(change), &ReviewGate::gateClosedChangeChanged);
}

void ReviewGate::close()
{
    setGateProjectID(std::nullopt);
    setGatePullRequestNodeID(std::nullopt);
    setGateClosedChange(std::nullopt);
}

#include "moc_review_gate.cpp"
