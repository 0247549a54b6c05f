#pragma once

#include "app/app_wide.h"
#include "ui/theme_preference.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Renders a widget in both themes and at both ends of the text scale to
// screens/bench/<name>-<theme>-<scale>.png beside the test executable.
inline void renderBenchScreens(QWidget& widget, AppWide& wide, const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/bench");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [theme, themeName] :
         {std::pair{ThemePreference::dark, "dark"}, {ThemePreference::light, "light"}}) {
        for (double scale : {1.0, 1.6}) {
            wide.setThemePreference(theme);
            wide.setTextScale(scale);
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            // A larger text scale may need more room than the window had.
            widget.resize(widget.size().expandedTo(widget.minimumSize()).expandedTo(widget.minimumSizeHint()));
            QCoreApplication::processEvents();
            const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                     .arg(folder, name, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
            ASSERT_TRUE(widget.grab().toImage().save(file)) << file.toStdString();
        }
    }
}
