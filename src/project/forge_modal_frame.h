#pragma once

#include "ui/gs_font.h"

#include <QString>

class AccentButton;
class ModalShell;
class QuietButton;
class QVBoxLayout;
class StyledLabel;

// What the connect modal and the open-a-change modal lay out alike: a body
// column opening with a heading over a lead line, and a footer of a note of
// at most two lines, Cancel and an accent button.
struct ForgeModalFrame {
    static inline const GSFont headingStyle = GSFontStyles::semiStyle(17, GSFont::TextStyle::title3);
    static inline const GSFont leadStyle = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::caption, 1.5);
    static inline const GSFont smallStyle = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
    static inline const GSFont buttonStyle = GSFontStyles::semiStyle(12, GSFont::TextStyle::caption);

    // The rest of the body goes below the heading in this column.
    QVBoxLayout* column = nullptr;
    StyledLabel* note = nullptr;
    QuietButton* cancel = nullptr;
    AccentButton* accent = nullptr;

    // Gives `shell` its body and footer.
    static ForgeModalFrame build(ModalShell& shell, const QString& heading, const QString& lead,
                                 const QString& accentTitle);
};
