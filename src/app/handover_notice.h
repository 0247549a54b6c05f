#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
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

    // Calls `then` after the wait unless `context` is gone first.
    using Sleep = std::function<void(std::chrono::milliseconds wait, QObject* context, std::function<void()> then)>;
    // How a notice waits out its lifetime: a timer, unless a test moves time
    // on by hand.
    struct Timing {
        Sleep sleep = sleepOnTimer;
    };

    explicit HandoverNotice(QObject* parent = nullptr) : HandoverNotice(Timing{}, parent) {}
    HandoverNotice(Timing timing, QObject* parent = nullptr);

    std::optional<Handover> handingOver() const { return m_handingOver; }
    void setHandingOver(std::optional<Handover> handover);
    // Shows the notice; it clears itself after a while, counted afresh for
    // each newer notice that replaces it.
    void showHandover(const QString& title);

Q_SIGNALS:
    void handingOverChanged();

private:
    static void sleepOnTimer(std::chrono::milliseconds wait, QObject* context, std::function<void()> then);

    std::optional<Handover> m_handingOver;
    Timing m_timing;
    // Counts the notices set; a lifetime ends only the notice it was started
    // for.
    quint64 m_generation = 0;
};
