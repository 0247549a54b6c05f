#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>

#include <functional>
#include <optional>

class AppState;
class AppWide;
class ModelContext;

// The app's main window until the bench window exists: the menus, a status
// line, and a plain list of the projects in the store. When the bench runs on
// a store in memory a banner says so for as long as the window is open.
class ShellWindow : public QMainWindow {
    Q_OBJECT

public:
    enum class Content { bench, testHost };

    ShellWindow(AppState& state, ModelContext& context, Content content);

    // Why coding agents cannot reach the app, shown until it is absent.
    void showAgentProblem(const std::optional<QString>& problem);

    // Asked when the window is closed; the window closes only when it answers yes.
    void setCloseCheck(std::function<bool()> check) { closeCheck_ = std::move(check); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* benchBody();
    void showProjects();
    void showStoreHealth();
    void showStatus();
    void note(const QString& text);
    void selectProject(const QUuid& id);

    AppState& state_;
    ModelContext& context_;
    QLabel* banner_ = nullptr;
    QLabel* failure_ = nullptr;
    QLabel* agentProblem_ = nullptr;
    QLabel* heading_ = nullptr;
    QListWidget* projects_ = nullptr;
    std::function<bool()> closeCheck_;
};
