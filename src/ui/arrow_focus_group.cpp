#include "ui/arrow_focus_group.h"

#include <QKeyEvent>
#include <QWidget>

void ArrowFocusGroup::join(const QList<QWidget*>& members, QWidget* stop)
{
    if (members.isEmpty())
        return;
    if (!members.contains(stop))
        stop = members.front();
    auto* group = new ArrowFocusGroup(members);
    for (QWidget* member : members) {
        // The others still take a click and the arrows' focus; Tab passes them by.
        member->setFocusPolicy(member == stop ? Qt::StrongFocus : Qt::ClickFocus);
        member->installEventFilter(group);
    }
}

ArrowFocusGroup::ArrowFocusGroup(const QList<QWidget*>& members) : QObject(members.front())
{
    for (QWidget* member : members)
        m_members.append(member);
}

bool ArrowFocusGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        return false;
    }
    const qsizetype at = m_members.indexOf(qobject_cast<QWidget*>(watched));
    const qsizetype next = at + step;
    if (at >= 0 && next >= 0 && next < m_members.size() && m_members[next])
        m_members[next]->setFocus(Qt::TabFocusReason);
    return true;
}
