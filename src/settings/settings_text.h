#pragma once

#include "ui/styled_label.h"

#include <QList>

class AccentButton;

// What the settings sections are built from: a wrapping sentence in the
// caption face, in the dimmed ink unless the caller names another colour; a
// column of parts; a row of them; the filled button.
namespace SettingsText {

StyledLabel* note(const QString& text, StyledLabel::Colour colour = StyledLabel::role(&Palette::dim),
                  QWidget* parent = nullptr);

// A column of a section's parts: texts and boxes as wide as the column,
// buttons as wide as their titles, at the leading edge.
QWidget* column(const QList<QWidget*>& parts, int spacing);

// A row of parts at the leading edge, `spacing` apart; `growing`, when one of
// them, takes the spare width (a text that wraps), else the row ends in space.
QWidget* row(const QList<QWidget*>& parts, int spacing, Qt::Alignment alignment, QWidget* growing = nullptr);

// The section's filled button, named for tests and the keyboard guide.
AccentButton* accentButton(const QString& title, const QString& name);

} // namespace SettingsText
