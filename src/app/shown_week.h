#pragma once

#include <QDateTime>
#include <QObject>

// The week a bench window's week plan shows, by a moment in it.
class ShownWeek : public QObject {
    Q_OBJECT

public:
    // Starts at the present moment.
    explicit ShownWeek(QObject* parent = nullptr);

    QDateTime weekAnchor() const { return m_weekAnchor; }
    void setWeekAnchor(QDateTime anchor);
    // Turns the week plan by `weeks`; the anchor ends on the first moment of a week.
    void shiftWeek(int weeks);

Q_SIGNALS:
    void weekAnchorChanged();

private:
    QDateTime m_weekAnchor;
};
