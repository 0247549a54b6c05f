#include "app/handover_notice.h"

#include "app/set_announced.h"

HandoverNotice::HandoverNotice(QObject* parent) : QObject(parent)
{
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(noticeLifetime);
    connect(&m_expiry, &QTimer::timeout, this, [this] { setHandingOver(std::nullopt); });
}

void HandoverNotice::setHandingOver(std::optional<Handover> handover)
{
    // Only a notice shown by showHandover clears itself.
    m_expiry.stop();
    setAnnounced(*this, m_handingOver, std::move(handover), &HandoverNotice::handingOverChanged);
}

void HandoverNotice::showHandover(const QString& title)
{
    setHandingOver(Handover{title});
    m_expiry.start();
}
