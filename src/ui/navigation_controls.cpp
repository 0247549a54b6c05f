#include "ui/navigation_controls.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// Sees every key event of the application before any widget or shortcut does.
class CommandEqualsFilter : public QObject {
public:
    explicit CommandEqualsFilter(std::function<void()> action) : action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
            isCommandEquals(*static_cast<QKeyEvent*>(event))) {
            // Claiming the override keeps a menu shortcut from taking the key;
            // the press that follows runs the action.
            if (type == QEvent::ShortcutOverride)
                event->accept();
            else
                action_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isCommandEquals(const QKeyEvent& key)
    {
        const Qt::KeyboardModifiers held =
            key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        return held == Qt::ControlModifier && key.key() == Qt::Key_Equal;
    }

    std::function<void()> action_;
};

} // namespace

namespace NavigationControls {

void monitorCommandEquals(std::function<void()> action)
{
    static QObject* installed = nullptr;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new CommandEqualsFilter(std::move(action));
    installed->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

} // namespace NavigationControls
