#pragma once

#include "app/bench_window.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class AppWide;
class QWindow;

// The bookkeeping behind the open bench windows: each window's state, made the
// first time the window asks and dropped when it closes; the order in which
// windows were last active (the front window first); and the lead, the
// earliest opened window still open. Code outside any window (links, files
// from outside, menu commands) asks it for a window to act on; with no window
// open it hands out the state of a window about to open, which that window
// then adopts.
//
// Only `order` and `lead` announce their changes.
class BenchWindows : public QObject {
    Q_OBJECT

public:
    // One window's objects, shared between the registry and the window.
    struct Entry {
        // Only when the registry had no app-wide state to give: the entry's own.
        std::unique_ptr<AppWide> ownWide;
        std::unique_ptr<AppState> state;
        QPointer<QWidget> window;
    };

    enum class BringToFront { no, yes };

    explicit BenchWindows(AppWide* wide = nullptr, QObject* parent = nullptr);
    ~BenchWindows() override;

    // The registry of the process, made on first use.
    static BenchWindows& shared();

    AppWide* wide() const { return m_wide; }
    void setWide(AppWide* wide) { m_wide = wide; }

    // The window's entry, made on the first call for its id (adopting a pending
    // entry when there is one, else from the window's memory and seed). A window
    // that closed in this run gets a new entry on every call, never registered.
    std::shared_ptr<Entry> entryFor(const BenchWindow& window);
    // Links a window's widget to its entry once it is on screen.
    void attach(QWidget* window, const QUuid& id);
    // The state of a window to act on: the first window in `order` that passes
    // the test, else the front window, else the pending window's (made, and a
    // window asked for, when there is none).
    AppState& entryMatching(BringToFront bring, const std::function<bool(const Entry&)>& test = {});
    // The front window's state; none with no window attached.
    AppState* frontState() const;
    std::optional<QUuid> windowID(const QWidget* window) const;

    void windowBecameKey(QWidget* window);
    void windowClosed(QWidget* window);

    QList<QUuid> order() const { return m_order; }
    std::optional<QUuid> lead() const { return m_lead; }
    QList<QUuid> opened() const { return m_opened; }
    bool hasPending() const { return m_pending != nullptr; }
    // The widget of an attached window, none once it is gone.
    QWidget* window(const QUuid& id) const;

    // Opens a bench window for the value; lent by whoever can open one.
    void setOpenBench(std::function<void(const BenchWindow&)> open) { m_openBench = std::move(open); }
    bool canOpenBench() const { return bool(m_openBench); }
    // Opens a new bench window on the seed; nothing while none can be opened.
    void openBench(const std::optional<BenchWindow::Seed>& seed) const;
    bool isTerminating() const { return m_isTerminating; }
    // Once the app has agreed to quit: windows closing from now on keep their
    // memory, so they come back as they were.
    void setTerminating() { m_isTerminating = true; }

Q_SIGNALS:
    void leadChanged();

private:
    AppWide& wideOrMade();
    void setOrder(QList<QUuid> order);
    void setLead(std::optional<QUuid> lead);
    void focusMoved(QWindow* focused);

    AppWide* m_wide;
    std::unique_ptr<AppWide> m_madeWide;
    QHash<QUuid, std::shared_ptr<Entry>> m_entries;
    QList<QUuid> m_order;
    std::optional<QUuid> m_lead;
    QList<QUuid> m_opened;
    QSet<QUuid> m_closed;
    std::shared_ptr<Entry> m_pending;
    std::function<void(const BenchWindow&)> m_openBench;
    bool m_isTerminating = false;
};
