/*
 * Keeps one entry per open bench window, holding its state and, once shown, its widget, and tracks
 * which window is in front and which one leads. A window gets its entry from entryFor, then
 * reports through attach when shown and windowClosed when closed; attach ignores an id without an
 * entry. Focus moves a window to the head of m_order, while m_opened keeps the opening order and
 * supplies the lead. When a state is wanted and no window exists, entryMatching parks one in
 * m_pending for the next new window to take over.
 */
#include "bench/bench_windows.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/window_memory.h"
#include "platform/defaults.h"

#include <QGuiApplication>
#include <QWindow>

BenchWindows::BenchWindows(AppWide* wide, QObject* parent) : QObject(parent), m_wide(wide)
{
    // A window becomes key when it takes the focus; other windows of the app
    // pass through and are ignored.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::focusWindowChanged, this, &BenchWindows::focusMoved);
}

BenchWindows::~BenchWindows() = default;

BenchWindows& BenchWindows::shared()
{
    // Never released: windows may still report to it while the app ends.
    static auto* registry = new BenchWindows;
    return *registry;
}

AppWide& BenchWindows::wideOrMade()
{
    if (!m_wide) {
        m_madeWide = std::make_unique<AppWide>(Defaults::standard());
        m_wide = m_madeWide.get();
    }
    return *m_wide;
}

std::shared_ptr<BenchWindows::Entry> BenchWindows::entryFor(const BenchWindow& window)
{
    if (const auto found = m_entries.constFind(window.id); found != m_entries.cend())
        return *found;
    AppWide& wide = wideOrMade();
    // An id that has closed gets a state without memory or seed. Its entry stays out of m_entries,
    // so attach passes it by.
    if (m_closed.contains(window.id)) {
        auto entry = std::make_shared<Entry>();
        entry->state = std::make_unique<AppState>(wide, std::nullopt, std::nullopt);
        return entry;
    }
    WindowMemory memory(wide.defaults(), window.id);
    std::shared_ptr<Entry> entry;
    if (m_pending) {
        // Emptying the slot lets just one window take over the waiting state. A caller of
        // entryMatching may hold a reference to that state, so the same object is kept and given
        // its memory only now, when the window's id is known.
        entry = std::exchange(m_pending, nullptr);
        entry->state->place().setMemory(memory);
        entry->state->place().rememberAll();
    } else {
        const bool hadRecord = memory.read().has_value();
        entry = std::make_shared<Entry>();
        // A restored window shows what its record says; its seed was for its
        // first opening only.
        entry->state = std::make_unique<AppState>(wide, memory, hadRecord ? std::nullopt : window.seed);
        // A new window opened on a repository opens it in its code section; a
        // restored one shows what its record says instead.
        if (!hadRecord && window.seed && window.seed->codeRemotePath)
            entry->state->codeRequests().setCodeRequest(
                CodeRequests::Request{.remotePath = *window.seed->codeRemotePath});
    }
    m_entries.insert(window.id, entry);
    return entry;
}

void BenchWindows::attach(QWidget* window, const QUuid& id)
{
    const auto found = m_entries.constFind(id);
    if (found == m_entries.cend() || !window || (*found)->window == window)
        return;
    (*found)->window = window;
    if (!m_opened.contains(id))
        m_opened.append(id);
    // With A in front, an inactive B makes the order A, B; an active B makes it B, A.
    if (!m_order.contains(id)) {
        QList<QUuid> order = m_order;
        if (window->isActiveWindow())
            order.prepend(id);
        else
            order.append(id);
        setOrder(order);
    }
    if (!m_lead)
        setLead(m_opened.first());
}

// Picks the frontmost window that passes the test, else the front window even though it failed,
// else a state waiting for its window. The caller always gets a state, but not necessarily a
// matching one.
AppState& BenchWindows::entryMatching(BringToFront bring, const std::function<bool(const Entry&)>& test)
{
    std::optional<QUuid> candidate;
    if (test) {
        for (const QUuid& id : std::as_const(m_order)) {
            const auto found = m_entries.constFind(id);
            if (found != m_entries.cend() && test(**found)) {
                candidate = id;
                break;
            }
        }
    }
    if (!candidate && !m_order.isEmpty())
        candidate = m_order.first();
    if (candidate) {
        if (const auto found = m_entries.constFind(*candidate); found != m_entries.cend()) {
            QWidget* window = (*found)->window;
            if (bring == BringToFront::yes && window) {
                if (window->isMinimized())
                    window->showNormal();
                window->raise();
                window->activateWindow();
            }
            return *(*found)->state;
        }
    }
    if (m_pending)
        return *m_pending->state;
    m_pending = std::make_shared<Entry>();
    AppWide* wide = m_wide;
    if (!wide) {
        m_pending->ownWide = std::make_unique<AppWide>(Defaults::standard());
        wide = m_pending->ownWide.get();
    }
    m_pending->state = std::make_unique<AppState>(*wide, std::nullopt, std::nullopt);
    // The reference is taken before openBench, because opening a window can run entryFor at once
    // and empty m_pending. With no opener set, the state stays parked for later calls.
    AppState& state = *m_pending->state;
    openBench(std::nullopt);
    return state;
}

void BenchWindows::openBench(const std::optional<BenchWindow::Seed>& seed) const
{
    if (m_openBench)
        m_openBench(BenchWindow{.id = QUuid::createUuid(), .seed = seed});
}

AppState* BenchWindows::frontState() const
{
    if (m_order.isEmpty())
        return nullptr;
    const auto found = m_entries.constFind(m_order.first());
    return found == m_entries.cend() ? nullptr : (*found)->state.get();
}

std::optional<QUuid> BenchWindows::windowID(const QWidget* window) const
{
    // An entry not yet attached holds a null window, which a null argument would otherwise match.
    if (!window)
        return std::nullopt;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if ((*it)->window == window)
            return it.key();
    return std::nullopt;
}

QWidget* BenchWindows::window(const QUuid& id) const
{
    const auto found = m_entries.constFind(id);
    return found == m_entries.cend() ? nullptr : (*found)->window.data();
}

void BenchWindows::windowBecameKey(QWidget* window)
{
    const std::optional<QUuid> id = windowID(window);
    if (!id || (!m_order.isEmpty() && m_order.first() == *id))
        return;
    QList<QUuid> order = m_order;
    order.removeAll(*id);
    order.prepend(*id);
    setOrder(order);
}

void BenchWindows::windowClosed(QWidget* window)
{
    const std::optional<QUuid> id = windowID(window);
    if (!id)
        return;
    // Holding the entry here keeps its state alive for the forget() below, after the map has let
    // go of it.
    const std::shared_ptr<Entry> entry = m_entries.take(*id);
    m_closed.insert(*id);
    QList<QUuid> order = m_order;
    order.removeAll(*id);
    setOrder(order);
    // Removed before the lead is chosen, or the closed window could be picked again. Of A, B, C
    // with C in front, closing A makes B the lead.
    m_opened.removeAll(*id);
    // The lead passes to the earliest opened window still open, not to the
    // front one.
    if (m_lead == id)
        setLead(m_opened.isEmpty() ? std::nullopt : std::optional(m_opened.first()));
    // A closed window loses its record, except while the app is terminating, when records stay for
    // the next start.
    if (!m_isTerminating && entry->state->place().memory())
        entry->state->place().memory()->forget();
}

void BenchWindows::focusMoved(QWindow* focused)
{
    // Focus leaving the app keeps the order, so the last used window still counts as the front
    // one.
    if (!focused)
        return;
    for (const std::shared_ptr<Entry>& entry : std::as_const(m_entries)) {
        if (entry->window && entry->window->windowHandle() == focused) {
            windowBecameKey(entry->window);
            return;
        }
    }
}

void BenchWindows::setOrder(QList<QUuid> order)
{
    if (order == m_order)
        return;
    m_order = std::move(order);
}

void BenchWindows::setLead(std::optional<QUuid> lead)
{
    if (lead == m_lead)
        return;
    m_lead = lead;
    Q_EMIT leadChanged();
}

#include "moc_bench_windows.cpp"
