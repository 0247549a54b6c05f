#pragma once

#include "event_wait.h"
#include "resident_memory.h"
#include "run_collector.h"
#include "ui/font_faces.h"
#include "ui/look_scope.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <functional>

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

    // Runs the event loop until `condition` holds; false after `limit`.
    static bool waitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return waitForEvents(condition, limit);
    }

    static double millisecondsSince(const std::chrono::steady_clock::time_point& start)
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The resident memory of this process in MiB.
    static double residentMegabytes() { return ::residentMegabytes(); }

private:
    static int& offscreenUnlessNamed(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_app;
};
