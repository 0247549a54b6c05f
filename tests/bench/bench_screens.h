#pragma once

#include "app/app_wide.h"
#include "support/render_screens.h"
#include "ui/theme_preference.h"

// Renders a bench widget in both themes and at both ends of the text scale to
// screens/bench/<name>-<theme>-<scale>.png beside the test executable.
inline void renderBenchScreens(QWidget& widget, AppWide& wide, const QString& name)
{
    renderScreens(widget, QStringLiteral("bench"), name, [&wide](Theme theme, double scale) {
        wide.setThemePreference(theme == Theme::dark ? ThemePreference::dark : ThemePreference::light);
        wide.setTextScale(scale);
    });
}
