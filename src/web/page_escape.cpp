/*
 * Installs an application-wide event filter, owned by the shell it serves, that turns Escape on a
 * widget below that shell into dismiss().
 */
#include "web/page_escape.h"

#include "ui/modal_shell.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

class EscapeWatch : public QObject {
public:
    explicit EscapeWatch(ModalShell& shell) : QObject(&shell), m_shell(shell) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // isAncestorOf() is false for the shell itself, so Escape sent straight to it goes on to
        // its own handling.
        if (!widget || !m_shell.isAncestorOf(widget))
            return false;
        m_shell.dismiss();
        return true;
    }

private:
    ModalShell& m_shell;
};

} // namespace

void dismissOnEscapeFromPage(ModalShell& shell)
{
    new EscapeWatch(shell);
}
