#pragma once

#include "ui/titled_button.h"

// The colour of text drawn on an accent fill: white in the light theme, the
// near-black teal #001F1F in the dark theme.
QColor onAccentInk(Theme theme);

// A button filled with the accent colour. Disabled with setEnabled(false), it
// shows dim text on the rule colour; inside a disabled container it keeps its
// enabled look but does not react.
class AccentButton : public TitledButton {
    Q_OBJECT
public:
    using TitledButton::TitledButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
