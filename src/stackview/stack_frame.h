#pragma once

#include <QColor>
#include <QWidget>

// A rounded ground in the stack's fixed colours with a one-pixel line inside
// its edge, behind the rows of a package's projects.
class StackFrame : public QWidget {
    Q_OBJECT
public:
    StackFrame(QColor ground, QColor outline, double radius, QWidget* parent = nullptr);

    QColor outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_ground;
    QColor m_outline;
    double m_radius;
};
