#include "editor/editor_commands.h"

#include <QGuiApplication>
#include <QTimer>

EditorCommands& EditorCommands::shared()
{
    // Never destroyed: when the display goes, the platform plugin ends the
    // process with exit(), and a window destroyed among the statics then
    // still unregisters its editor here.
    static EditorCommands* const commands = new EditorCommands;
    return *commands;
}

void EditorCommands::refresh(QWindow* window)
{
    if (!window)
        window = QGuiApplication::focusWindow();
    if (!window)
        return;
    if (EditorCommandTarget* registered = target(window)) {
        setCurrent(registered);
        return;
    }
    // Panels, dialogs and windows above the others serve the window below
    // them; only an ordinary window of its own means "no editor here".
    const Qt::WindowType type = window->type();
    if (type == Qt::Tool || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup || type == Qt::ToolTip ||
        type == Qt::SplashScreen || type == Qt::Drawer)
        return;
    if (window->flags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    if (type == Qt::Window)
        setCurrent(nullptr);
}

void EditorCommands::registerTarget(QWindow* window, EditorCommandTarget* target)
{
    if (!window || !target)
        return;
    watch();
    if (!m_targets.contains(window)) {
        connect(window, &QObject::destroyed, this, [this, window] { unregister(window); });
        // A closed window is hidden, not always destroyed.
        connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
            if (!visible)
                unregister(window);
        });
    }
    const bool known = std::ranges::any_of(m_targets, [target](const auto& each) { return each == target; });
    m_targets.insert(window, target);
    // Registered again at every show of its window: one watch per target.
    if (!known) {
        connect(target, &QObject::destroyed, this, [this] {
            m_targets.removeIf([](const auto& entry) { return entry.value().isNull(); });
            // A current target that went away leaves the commands without one.
            if (!m_current)
                Q_EMIT changed();
        });
    }
    refresh();
}

void EditorCommands::unregister(QWindow* window)
{
    const QPointer<EditorCommandTarget> removed = m_targets.take(window);
    if (window)
        disconnect(window, nullptr, this, nullptr);
    if (removed && removed == m_current)
        setCurrent(nullptr);
}

EditorCommandTarget* EditorCommands::target(QWindow* window) const
{
    return m_targets.value(window);
}

void EditorCommands::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window)
            refresh(window);
    });
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        // Once now and once when the activation has settled.
        refresh();
        QTimer::singleShot(0, this, [this] { refresh(); });
    });
}

void EditorCommands::setCurrent(EditorCommandTarget* target)
{
    if (m_current == target)
        return;
    disconnect(m_currentState);
    m_current = target;
    if (target)
        m_currentState = connect(target, &EditorCommandTarget::commandStateChanged, this, &EditorCommands::changed);
    Q_EMIT changed();
}

#include "moc_editor_commands.cpp"
