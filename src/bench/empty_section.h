#pragma once

#include "ui/kit_widget.h"

// The honest state of a screen whose part of the bench is not built yet: a
// heading and one line saying what is missing, centred in the space.
class EmptySection : public KitWidget {
    Q_OBJECT

public:
    EmptySection(QString heading, QString text, QWidget* parent = nullptr);

    QString heading() const { return m_heading; }
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_heading;
    QString m_text;
};
