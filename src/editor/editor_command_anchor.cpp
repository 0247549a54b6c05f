#include "editor/editor_command_anchor.h"

#include "editor/editor_commands.h"

#include <QEvent>
#include <QWindow>

EditorCommandAnchor::EditorCommandAnchor(EditorCommandTarget* target, QWidget* parent)
    : QWidget(parent), m_target(target)
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

EditorCommandAnchor::~EditorCommandAnchor()
{
    if (m_registered)
        EditorCommands::shared().unregister(m_registered);
}

bool EditorCommandAnchor::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A top-level window gets its platform window when it is first shown, and
    // the anchor may be moved into another window's content later.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        registration();
    return handled;
}

void EditorCommandAnchor::registration()
{
    QWindow* window = this->window() ? this->window()->windowHandle() : nullptr;
    if (m_registered && m_registered != window)
        EditorCommands::shared().unregister(m_registered);
    m_registered = window;
    if (window && m_target)
        EditorCommands::shared().registerTarget(window, m_target);
}

#include "moc_editor_command_anchor.cpp"
