#pragma once

#include <QWidget>

// A labelled block inside a modal's body: a small label, shown as given, above
// its control, 7 apart.
class ModalField : public QWidget {
    Q_OBJECT
public:
    ModalField(const QString& label, QWidget* control, QWidget* parent = nullptr);

    QString label() const;
    QWidget* control() const { return m_control; }

private:
    QWidget* m_control;
};
