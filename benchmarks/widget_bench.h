#pragma once

#include "run_collector.h"
#include "ui/font_faces.h"
#include "ui/look_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

#include <unistd.h>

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
        QTimer tick;
        tick.start(std::chrono::milliseconds(2));
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (std::chrono::milliseconds(clock.elapsed()) > limit)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    static double millisecondsSince(const std::chrono::steady_clock::time_point& start)
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The resident memory of this process in MiB.
    static double residentMegabytes()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
    }

private:
    static int& offscreenUnlessNamed(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_app;
};
