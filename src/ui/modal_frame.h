#pragma once

#include "ui/gs_font.h"

#include <QString>

class AccentButton;
class ModalShell;
class QuietButton;
class QVBoxLayout;
class StyledLabel;

// What the bench's list-and-act modals lay out alike (connecting a
// repository, opening a change, deleting a branch or a worktree): a body
// column opening with a heading over a lead line, and a footer of a note of a
// few lines, a quiet button that leaves and an accent button.
struct ModalFrame {
    static inline const GSFont headingStyle = GSFontStyles::semiStyle(17, GSFont::TextStyle::title3);
    static inline const GSFont leadStyle = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::caption, 1.5);
    static inline const GSFont smallStyle = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
    static inline const GSFont buttonStyle = GSFontStyles::semiStyle(12, GSFont::TextStyle::caption);

    // The rest of the body goes below the heading in this column.
    QVBoxLayout* column = nullptr;
    StyledLabel* note = nullptr;
    QuietButton* cancel = nullptr;
    AccentButton* accent = nullptr;

    // Gives `shell` its body and footer; the quiet button reads
    // `quietTitle` and the note wraps onto at most `noteLines` lines.
    static ModalFrame build(ModalShell& shell, const QString& heading, const QString& lead, const QString& accentTitle,
                            const QString& quietTitle = QStringLiteral("Cancel"), int noteLines = 2);
};
