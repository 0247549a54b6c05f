#pragma once

#include "run_collector.h"
#include "ui/font_faces.h"
#include "ui/look_scope.h"

#include <QApplication>
#include <QWidget>

// A benchmark program over widgets: a widget application with the app's fonts,
// off screen unless a platform is named, that runs the registered cases.
class WidgetBenchApp {
public:
    WidgetBenchApp(int& argc, char** argv) : m_app(offscreenUnlessNamed(argc), argv) { registerBundledFonts(); }

    // Runs the cases registered so far; the collector keeps their times.
    static void run(int& argc, char** argv, RunCollector& collector)
    {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();
    }

    // Shows a host of `size` in the kit's look, for the views measured in it.
    static void showHost(QWidget& host, QSize size)
    {
        host.resize(size);
        LookScope::set(&host, Look{});
        host.show();
    }

    // Lays the widgets out as a paint would find them.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

private:
    static int& offscreenUnlessNamed(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_app;
};
