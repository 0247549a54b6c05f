#pragma once

#include "ui/styled_label.h"

// The texts the settings sections share: a wrapping sentence in the caption
// face, in the dimmed ink unless the caller names another colour.
namespace SettingsText {

StyledLabel* note(const QString& text, StyledLabel::Colour colour = StyledLabel::role(&Palette::dim),
                  QWidget* parent = nullptr);

} // namespace SettingsText
