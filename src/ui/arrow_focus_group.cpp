#include "ui/arrow_focus_group.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

void ArrowFocusGroup::join(const QList<QWidget*>& members, QWidget* stop)
{
    if (members.isEmpty())
        return;
    moveStop(members, stop);
    auto* group = new ArrowFocusGroup(members);
    for (QWidget* member : members)
        member->installEventFilter(group);
}

void ArrowFocusGroup::moveStop(const QList<QWidget*>& members, QWidget* stop)
{
    if (members.isEmpty())
        return;
    if (!members.contains(stop))
        stop = members.front();
    // The others still take a click and the arrows' focus; Tab passes them by.
    for (QWidget* member : members)
        member->setFocusPolicy(member == stop ? Qt::StrongFocus : Qt::ClickFocus);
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
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // Tab leaves the row from whichever chip the arrows reached, as it
        // would from the row's stop.
        const auto stop = std::ranges::find_if(
            m_members, [](const QPointer<QWidget>& member) { return member && member->focusPolicy() == Qt::StrongFocus; });
        if (stop != m_members.end() && *stop != watched)
            (*stop)->setFocus(Qt::OtherFocusReason);
        return false;
    }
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

#include "moc_arrow_focus_group.cpp"
