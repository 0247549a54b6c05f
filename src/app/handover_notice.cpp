#include "app/handover_notice.h"

#include "app/set_announced.h"

#include <QTimer>

void HandoverNotice::setHandingOver(std::optional<Handover> handover)
{
    setAnnounced(*this, m_handingOver, std::move(handover), &HandoverNotice::handingOverChanged);
}

void HandoverNotice::showHandover(const QString& title)
{
    const Handover notice{title};
    setHandingOver(notice);
    // A newer notice has another id and is left alone.
    QTimer::singleShot(m_lifetime, this, [this, id = notice.id] {
        if (m_handingOver && m_handingOver->id == id)
            setHandingOver(std::nullopt);
    });
}
