#pragma once

#include "ui/kit_widget.h"

// The marks at the right of the board's footer. While the last save failed, a
// warning in the danger colour tells when and why. The marks for the hosted
// account's authenticator code and for the cloud sync wait for the account,
// which this build does not have yet.
class HealthMarks : public KitWidget {
    Q_OBJECT
public:
    explicit HealthMarks(QWidget* parent = nullptr);

    bool showsStoreMark() const;
    // The store mark's tooltip; empty while it is not shown.
    QString storeTooltip() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
};
