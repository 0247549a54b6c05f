#pragma once

#include "text/syntax_kind.h"
#include "ui/palette.h"
#include "ui/theme.h"

#include <QColor>
#include <QFont>
#include <QHash>

// Every font, line height and colour the code editor draws with. The text
// view, the gutter and the marks all read this one value; a window computes it
// from its theme, palette and text scale and hands it down.
struct DiffEditorStyle {
    QFont font;
    QFont gutterFont;
    double lineHeight = 20;
    QColor background;
    QColor ink;
    QColor gutterInk;
    QColor gutterBackground;
    QColor addedRow;
    QColor removedRow;
    QColor addedEmphasis;
    QColor removedEmphasis;
    QColor addedSign;
    QColor removedSign;
    QColor accent;
    QColor rule;
    QHash<SyntaxKind, QColor> syntax;
    QColor error;
    QColor warning;
    QColor conflictCurrent;
    QColor conflictIncoming;
    QColor conflictCurrentMarker;
    QColor conflictIncomingMarker;
    QColor conflictInk;
    QColor occurrence;
    QColor bracket;
    // The ground of the find bar's matches.
    QColor found;

    friend bool operator==(const DiffEditorStyle&, const DiffEditorStyle&) = default;

    // The style of a window: the monospaced face at 12.5 × scale rounded, the
    // gutter's at three quarters of that, lines 1.55 times as tall.
    static DiffEditorStyle standard(Theme theme, const Palette& palette, double scale);

    // The syntax colour of a kind, or the ink when the style has none.
    QColor syntaxColor(SyntaxKind kind) const { return syntax.value(kind, ink); }
};
