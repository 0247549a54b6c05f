#pragma once

#include "ui/quiet_scroll.h"

class QVBoxLayout;

// One page of the settings window: its sections stacked from the top, 22
// pixels apart and inside a 22-pixel margin, in the kit's overlay scroll view.
// A page taller than the window scrolls; the window does not grow.
class SettingsPage : public QuietScroll {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    void addSection(QWidget* section);
    // A hairline between two sections, with the same room above and below.
    void addRule();

private:
    QVBoxLayout* m_column;
};
