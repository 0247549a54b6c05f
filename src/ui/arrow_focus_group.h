#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// A row of small controls (the chips of one choice, say) that is one stop of
// the Tab key: Tab lands on the group's stop, and the arrow keys move the
// keyboard from member to member, stopping at either end.
class ArrowFocusGroup : public QObject {
    Q_OBJECT
public:
    // Joins `members` into one group whose Tab stop is `stop` (a member, or
    // the first when it is not one). The group lives as long as the first
    // member; a row rebuilt with new members is joined again.
    static void join(const QList<QWidget*>& members, QWidget* stop);
    // Makes `stop` (a member, or the first when it is not one) the group's
    // Tab stop, as when the row's choice changed.
    static void moveStop(const QList<QWidget*>& members, QWidget* stop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ArrowFocusGroup(const QList<QWidget*>& members);

    QList<QPointer<QWidget>> m_members;
};
