#include "codeview/close_tab_key.h"

#include "code/workspace/code_workspace.h"
#include "terminalview/terminal_view.h"
#include "ui/command_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

CloseTabKey::CloseTabKey(CodeWorkspace& workspace, QWidget& section)
    : QObject(&section), m_workspace(&workspace), m_section(section)
{
    qApp->installEventFilter(this);
}

CloseTabKey::~CloseTabKey()
{
    qApp->removeEventFilter(this);
}

bool CloseTabKey::isCloseKey(const QKeyEvent& event)
{
    const QKeyCombination keys = CommandKeys::keys(CommandKeys::Command::closeTab)[0];
    return (event.modifiers() & ~Qt::KeypadModifier) == keys.keyboardModifiers() && event.key() == keys.key();
}

bool CloseTabKey::closeActiveTab()
{
    if (!m_workspace)
        return false;
    const std::optional<QString>& selected = m_workspace->openTabs().selectedPath();
    if (!selected)
        return false;
    OpenFile* tab = m_workspace->openTabs().tab(*selected);
    if (!tab)
        return false;
    m_workspace->askToSave(tab);
    return true;
}

bool CloseTabKey::takes(QObject* receiver, const QKeyEvent& event) const
{
    // On a display the key reaches the window before the focus widget: a
    // focused terminal keeps its keys whichever object is told first.
    if (!isCloseKey(event) || !m_section.isVisible() || !m_workspace ||
        TerminalView::keepsKey(QApplication::focusWidget(), event))
        return false;
    // The key belongs to the window it was typed in, whichever widget of it
    // is told.
    QWindow* window = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        window = widget->window()->windowHandle();
    else
        window = qobject_cast<QWindow*>(receiver);
    if (!window || window != m_section.window()->windowHandle())
        return false;
    // A terminal's Ctrl+Shift+W is taken even with no tab to close.
    if (TerminalView::passesKeyOn(QApplication::focusWidget()))
        return true;
    const std::optional<QString>& selected = m_workspace->openTabs().selectedPath();
    return selected && m_workspace->openTabs().tab(*selected);
}

bool CloseTabKey::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!takes(watched, *key))
        return false;
    // Claiming the override keeps the window's Ctrl+W from firing; the press
    // that follows closes the tab.
    if (type == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    closeActiveTab();
    return true;
}

#include "moc_close_tab_key.cpp"
