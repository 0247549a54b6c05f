#pragma once

#include "ui/kit_widget.h"

// "Merge — not yet" on a rule-coloured plate where the merge button would be:
// no button, only the news that the merge is shut.
class ClosedMergePlate : public KitWidget {
    Q_OBJECT
public:
    explicit ClosedMergePlate(QWidget* parent = nullptr);

    static QString text();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
