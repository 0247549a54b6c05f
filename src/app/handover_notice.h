#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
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

    explicit HandoverNotice(QObject* parent = nullptr);

    std::optional<Handover> handingOver() const { return m_handingOver; }
    void setHandingOver(std::optional<Handover> handover);
    // Shows the notice; it clears itself after a while, counted afresh for
    // each newer notice that replaces it.
    void showHandover(const QString& title);

Q_SIGNALS:
    void handingOverChanged();

private:
    std::optional<Handover> m_handingOver;
    QTimer m_expiry;
};
