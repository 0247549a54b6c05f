#pragma once

#include "model/ci_state.h"
#include "model/due_display.h"
#include "model/next_kind.h"
#include "model/priority.h"
#include "model/stage.h"
#include "text/syntax_kind.h"
#include "ui/palette.h"
#include "ui/theme.h"

#include <QColor>

// The colours that mean the same thing on every screen: a stage, a priority,
// the kind of a next step, how close a due date is, passing, failing and
// pending, the grounds of changed lines, and syntax. Each depends only on the
// value, the theme and, where named, the palette or its tint.
QColor color(Stage stage, Theme theme, const Palette& palette);
QColor color(Priority priority, Theme theme, const Palette& palette);
QColor color(NextKind kind, Theme theme, const Palette& palette);
QColor color(DueUrgency urgency, Theme theme, const Palette& palette);
QColor color(CIState state, Theme theme, const Palette& palette);
QColor color(SyntaxKind kind, Theme theme);

QColor themeGreen(Theme theme);
QColor themeRed(Theme theme);
QColor themeAmber(Theme theme);
// The amber of a file changed on disk under unsaved edits: the same on both
// themes.
QColor diskChangeAmber();

QColor addedLineBackground(Theme theme, Tint tint);
QColor removedLineBackground(Theme theme, Tint tint);
