#pragma once

#include "ui/gs_font.h"

#include <QColor>
#include <QString>

class QWidget;

// The parts the board's modal forms are built from: a field under a small
// label in capitals, a plain field over a hairline, and the colours of a plain
// Qt text field, which takes no kit look by itself.
namespace FormFields {

inline const GSFont labelStyle = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2, 0.09);

// `label` above `control`, 7 apart; the label is named "fieldLabel".
QWidget* labelled(const QString& label, QWidget* control);
// `field` over a horizontal hairline, `gap` apart.
QWidget* underlined(QWidget* field, int gap);
// Text, prompt and a clear ground for a QLineEdit or QPlainTextEdit.
void colour(QWidget* field, const QColor& text, const QColor& prompt);

} // namespace FormFields
