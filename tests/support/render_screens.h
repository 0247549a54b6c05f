#pragma once

#include "ui/look.h"
#include "ui/look_scope.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Renders a widget in both looks and at both ends of the text scale to
// screens/<area>/<name>-<theme>-<scale>.png beside the test executable.
// `applyLook` gives the widget the look, the way its screen receives one.
inline void renderScreens(QWidget& widget, const QString& area, const QString& name,
                          const std::function<void(Theme, double scale)>& applyLook)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/") + area;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
        for (double scale : {1.0, 1.6}) {
            applyLook(theme, scale);
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            // A larger text scale may need more room than the widget had.
            widget.resize(widget.size().expandedTo(widget.minimumSize()).expandedTo(widget.minimumSizeHint()));
            QCoreApplication::processEvents();
            const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                     .arg(folder, name, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
            ASSERT_TRUE(widget.grab().toImage().save(file)) << file.toStdString();
        }
    }
}

// The look the galleries show a screen in: the app's own tint of `theme`.
inline Look galleryLook(Theme theme, double scale)
{
    return Look{Palette::of(theme, Tint::tavrin), theme, scale};
}

// Renders a widget that takes its look from the look scope of `root` (the
// widget itself when none is given).
inline void renderScreens(QWidget& widget, const QString& area, const QString& name, QWidget* root = nullptr)
{
    renderScreens(widget, area, name,
                  [&](Theme theme, double scale) { LookScope::set(root ? root : &widget, galleryLook(theme, scale)); });
}
