#pragma once

#include "app/bench_window.h"
#include "bench/bench_windows.h"
#include "web/web_engine.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class DeployWatch;
class ModelContext;
class TimeKeeper;
class RootView;
class StoreBanners;

namespace MenuCommands {
struct Actions;
}

// One bench window: its value, its entry in the registry, and the main view
// built from that entry, under the store's warnings and above the status
// line, with the menus acting on this window's state. It tells the registry
// when it is on screen and when it has closed.
class BenchWindowRoot : public QMainWindow {
    Q_OBJECT

public:
    // The smallest a bench window gets.
    static constexpr QSize minimumWindowSize{900, 600};

    // `runsAsRoot` says whether the window's web pages may start the engine.
    BenchWindowRoot(const BenchWindow& window, BenchWindows& windows, ModelContext& context, TimeKeeper& clock,
                    DeployWatch& deploys, const MenuCommands::Actions& actions,
                    WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot, QWidget* parent = nullptr);
    ~BenchWindowRoot() override;

    const BenchWindow& value() const { return m_value; }
    AppState& state() const { return *m_entry->state; }
    RootView& rootView() const { return *m_rootView; }
    StoreBanners& banners() const { return *m_banners; }

    // The bench's badge count in the window's title, where every desktop shows
    // it: the requests waiting to be read, and none for 0.
    void showBadge(int count);

    // Asked when the window is about to close; it closes only on yes.
    void setCloseCheck(std::function<bool()> check) { m_closeCheck = std::move(check); }

Q_SIGNALS:
    void firstPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    BenchWindow m_value;
    BenchWindows& m_windows;
    std::shared_ptr<BenchWindows::Entry> m_entry;
    StoreBanners* m_banners;
    RootView* m_rootView;
    std::function<bool()> m_closeCheck;
};
