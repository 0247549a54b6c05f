#pragma once

#include "project/project_screen_fixture.h"

#include "model/demo_bench.h"
#include "ui/tint.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <functional>

// A screens test over the demo bench: renders a widget in both themes and at
// both ends of the text scale to screens/<area>/<name>-<theme>-<scale>.png
// beside the test executable, for a person to look at.
class DemoScreensTest : public ProjectScreenTest {
protected:
    explicit DemoScreensTest(QString area) : m_area(std::move(area)) {}

    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        auto categories = SeedData::categoriesByName(*context);
        ASSERT_TRUE(categories);
        ASSERT_TRUE(SeedData::seedIfNeeded(*context, defaults, *categories, QDateTime::currentDateTimeUtc()));
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/") + m_area;
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // `onLook` runs after each look is set, for what a test sizes or paints by hand.
    void renderEveryLook(QWidget& widget, const QString& name, const std::function<void(Theme)>& onLook = {})
    {
        for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
            for (double scale : {1.0, 1.6}) {
                LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, scale});
                if (onLook)
                    onLook(theme);
                for (int i = 0; i < 4; ++i) {
                    QCoreApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                }
                const QString file =
                    QStringLiteral("%1/%2-%3-%4.png")
                        .arg(folder, name, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
                ASSERT_TRUE(widget.grab().toImage().save(file)) << file.toStdString();
            }
        }
    }

    QString folder;

private:
    QString m_area;
};
