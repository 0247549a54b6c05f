/*
 * Shows a notice and clears it after a lifetime; a generation counter, raised by each set, tells
 * an outdated wait from the current one.
 */
#include "app/handover_notice.h"

#include "app/set_announced.h"

#include <QTimer>

void HandoverNotice::sleepOnTimer(std::chrono::milliseconds wait, QObject* context, std::function<void()> then)
{
    QTimer::singleShot(wait, context, std::move(then));
}

HandoverNotice::HandoverNotice(Timing timing, QObject* parent) : QObject(parent), m_timing(std::move(timing)) {}

void HandoverNotice::setHandingOver(std::optional<Handover> handover)
{
    // Only a notice shown by showHandover clears itself.
    ++m_generation;
    setAnnounced(*this, m_handingOver, std::move(handover), &HandoverNotice::handingOverChanged);
}

void HandoverNotice::showHandover(const QString& title)
{
    setHandingOver(Handover{title});
    // The generation is captured after the set. If notice 1 is shown at 0 s and notice 2 at 20 s,
    // the wait ending at 45 s finds 1 against 2 and does nothing; the one ending at 65 s clears.
    m_timing.sleep(noticeLifetime, this, [this, shown = m_generation] {
        if (shown == m_generation)
            setHandingOver(std::nullopt);
    });
}

#include "moc_handover_notice.cpp"
