#include "app/bench_navigation.h"

#include "app/bench_place.h"
#include "app/review_gate.h"
#include "app/set_announced.h"

BenchNavigation::BenchNavigation(BenchPlace& place, ReviewGate& gate, QObject* parent)
    : QObject(parent), m_place(place), m_gate(gate)
{
    for (void (BenchPlace::*part)() :
         {&BenchPlace::benchSectionChanged, &BenchPlace::benchViewChanged, &BenchPlace::tavrinTabChanged,
          &BenchPlace::openProjectIDChanged, &BenchPlace::changesProjectIDChanged})
        connect(&place, part, this, &BenchNavigation::locationChanged);
    for (void (ReviewGate::*part)() : {&ReviewGate::gateProjectIDChanged, &ReviewGate::gatePullRequestNodeIDChanged,
                                       &ReviewGate::gateClosedChangeChanged})
        connect(&gate, part, this, &BenchNavigation::locationChanged);
}

BenchLocation BenchNavigation::location() const
{
    return {m_place.benchSection(),         m_place.benchView(),        m_place.tavrinTab(),
            m_place.openProjectID(),        m_place.changesProjectID(), m_gate.gateProjectID(),
            m_gate.gatePullRequestNodeID(), m_gate.gateClosedChange()};
}

void BenchNavigation::setHistory(QList<BenchLocation> history)
{
    setAnnounced(*this, m_history, std::move(history), &BenchNavigation::historyChanged);
}

std::optional<BenchLocation> BenchNavigation::popHistory()
{
    if (m_history.isEmpty())
        return std::nullopt;
    BenchLocation newest = m_history.takeLast();
    Q_EMIT historyChanged();
    return newest;
}

QString BenchNavigation::backTitle() const
{
    return m_history.isEmpty() ? rawText(m_place.benchView()) : m_history.last().title();
}

void BenchNavigation::setIsRestoring(bool restoring)
{
    setAnnounced(*this, m_isRestoring, restoring, &BenchNavigation::isRestoringChanged);
}

void BenchNavigation::noteLeaving(const BenchLocation& old)
{
    // Coming back to planning reopens the project that was open when the
    // window left it, whether the move was the user's or a restore.
    if (old.section == BenchSection::planning && m_place.benchSection() != BenchSection::planning)
        m_place.setPlanningProjectID(old.project);
    if (m_isRestoring) {
        setIsRestoring(false);
        return;
    }
    if (!m_history.isEmpty() && m_history.last() == old)
        return;
    QList<BenchLocation> history = m_history;
    history.append(old);
    if (history.size() > historyLimit)
        history.remove(0, history.size() - historyLimit);
    setHistory(std::move(history));
}

void BenchNavigation::restore(const BenchLocation& location)
{
    setIsRestoring(true);
    m_place.setBenchSection(location.section);
    m_place.setBenchView(location.view);
    m_place.setTavrinTab(location.tab);
    m_place.setOpenProjectID(location.project);
    m_place.setChangesProjectID(location.changes);
    m_gate.setGateProjectID(location.gateProject);
    m_gate.setGatePullRequestNodeID(location.gatePullRequest);
    m_gate.setGateClosedChange(location.gateClosed);
}

#include "moc_bench_navigation.cpp"
