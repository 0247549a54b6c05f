#pragma once

#include <QWidget>

#include <optional>

class AppWide;
class QLabel;

// The warnings across the top of a bench window, each shown while it holds:
// the bench runs on a store in memory, the last save failed, coding agents
// cannot reach the app.
class StoreBanners : public QWidget {
    Q_OBJECT

public:
    explicit StoreBanners(AppWide& wide, QWidget* parent = nullptr);

    // Why coding agents cannot reach the app; none hides the warning.
    void showAgentProblem(const std::optional<QString>& problem);

private:
    void showStoreHealth();

    AppWide& m_wide;
    QLabel* m_inMemory;
    QLabel* m_failure;
    QLabel* m_agentProblem;
};
