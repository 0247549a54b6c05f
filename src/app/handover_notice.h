#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

// The notice over a bench window that a task is on its way to an agent.
class HandoverNotice : public QObject {
    Q_OBJECT

public:
    struct Handover {
        QString title;
        QUuid id = QUuid::createUuid();
        friend bool operator==(const Handover&, const Handover&) = default;
    };

    // How long a notice stays when nothing clears it earlier.
    static constexpr std::chrono::milliseconds noticeLifetime = std::chrono::seconds(45);

    using QObject::QObject;

    std::optional<Handover> handingOver() const { return m_handingOver; }
    void setHandingOver(std::optional<Handover> handover);
    // Shows the notice; it clears itself after a while unless a newer one
    // replaced it.
    void showHandover(const QString& title);
    void setHandoverNoticeLifetime(std::chrono::milliseconds lifetime) { m_lifetime = lifetime; }

Q_SIGNALS:
    void handingOverChanged();

private:
    std::optional<Handover> m_handingOver;
    std::chrono::milliseconds m_lifetime = noticeLifetime;
};
