#pragma once

#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "model/bench_schema.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "relay/relay_devices.h"
#include "settings/settings_environment.h"
#include "support/render_screens.h"
#include "support/scoped_home.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Renders `widget` in every look by changing the app-wide settings, as a
// person would, into screens/<area>/, running `relayout` after each change;
// the dark look at normal size is put back afterwards.
inline void renderThroughSettings(QWidget& widget, AppWide& wide, const QString& area, const QString& name,
                                  const std::function<void()>& relayout = {})
{
    renderScreens(widget, area, name, [&](Theme theme, double scale) {
        wide.setThemePreference(theme == Theme::light ? ThemePreference::light : ThemePreference::dark);
        wide.setTextScale(scale);
        if (relayout)
            relayout();
    });
    wide.setThemePreference(ThemePreference::dark);
    wide.setTextScale(1.0);
    if (relayout)
        relayout();
}

// Settings in a file of their own, the app-wide state over them, a bench in
// memory, and the environment a settings page is made from. Pages are placed
// in a window that takes the app-wide look, as the settings window does. The
// home and desktop folders are private to the test.
class SettingsFixture : public testing::Test {
protected:
    static std::unique_ptr<ModelContext> openBench()
    {
        auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), QString(), benchSchema()}});
        return context ? std::move(*context) : nullptr;
    }

    SettingsEnvironment environment()
    {
        if (!relayDevices)
            relayDevices = MacLink::RelayDevices::standard({});
        return SettingsEnvironment{.wide = wide,
                                   .context = *bench,
                                   .agentEndpoint = [this] { return endpoint; },
                                   .devices = *relayDevices};
    }

    // Places a section in the look-giving window, wide as a settings page and
    // as tall as the section needs.
    template <class Section> Section* place(Section* section)
    {
        if (!window.layout())
            (new QVBoxLayout(&window))->setContentsMargins(22, 22, 22, 22);
        QLayout* column = window.layout();
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        column->addWidget(section);
        window.show();
        fitWindow();
        return section;
    }

    void fitWindow()
    {
        settle();
        window.resize(pageWidth, window.layout()->totalHeightForWidth(pageWidth));
        settle();
    }

    // Renders the placed section in every look by changing the app-wide
    // settings, as a person would, into screens/<area>/.
    void render(const QString& name, const QString& area = QStringLiteral("settings"))
    {
        renderThroughSettings(window, wide, area, name, [this] { fitWindow(); });
    }

    // Renders a whole window the same way.
    void render(QWidget& widget, const QString& name)
    {
        renderThroughSettings(widget, wide, QStringLiteral("settings"), name);
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }

    // The desktop's folders are the test's own, so nothing reads or writes
    // the user's.
    ScopedHome home;
    static constexpr int pageWidth = 560;
    QTemporaryDir dir;
    std::unique_ptr<ModelContext> bench = openBench();
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    std::optional<AgentEndpoint> endpoint;
    // The app's registry of phone devices, declining every new one; made
    // with the first environment.
    std::unique_ptr<MacLink::RelayDevices> relayDevices;
    QWidget window;
    TavrinSceneRoot root{window, wide};
};
