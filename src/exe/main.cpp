#include "agentapi/mcp/mcp_bridge.h"
#include "app/login_item.h"
#include "app/open_file_limit.h"
#include "app/shell_log.h"
#include "app/single_instance_guard.h"
#include "app/tavrin_app.h"
#include "app/tavrin_app_delegate.h"
#include "app/termination_signal.h"
#include "bench/bench_window_group.h"
#include "bench/bench_windows.h"
#include "bench/file_window_group.h"
#include "loose/loose_file_windows.h"
#include "platform/data_folder.h"
#include "platform/log_ring.h"
#include "platform/test_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>
#include <span>
#include <string_view>

int main(int argc, char** argv)
{
    // Coding agents start the executable as their MCP tool server: no window,
    // no store, nothing else of the app; it ends when standard input does.
    const auto isMcp = [](const char* argument) { return std::string_view(argument) == "--mcp"; };
    if (std::ranges::any_of(std::span(argv, argc), isMcp)) {
        QCoreApplication bridge(argc, argv);
        MCPBridge::runOnStandardStreams();
        return 0;
    }

    LogRing::install();
    raiseOpenFileLimit();
    // The web engine, loaded only when the first web page shows, shares its
    // drawing contexts with the window's; that must be settled before the
    // application exists. It costs nothing while no page shows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    QApplication::setDesktopFileName(QStringLiteral("com.brindlecove.Tavrin"));

    // A second start hands its links and files to the running app and ends;
    // nothing of the store is touched before this is settled.
    const QStringList requests = TavrinAppDelegate::outsideRequests(QApplication::arguments());
    SingleInstanceGuard guard;
    switch (guard.claim(requests)) {
    case SingleInstanceGuard::Role::running:
        break;
    case SingleInstanceGuard::Role::forwarded:
        return 0;
    case SingleInstanceGuard::Role::refused:
        qCCritical(lcShell, "%s", qPrintable(guard.refusal()));
        QMessageBox::critical(nullptr, QStringLiteral("Tavrin"), guard.refusal());
        return 1;
    }

    // Earlier builds kept their data in the same data folder, so there is
    // nothing to bring across; the folder is made here, before the store opens.
    // Under the test host nothing of the user's is touched.
    if (!TestHost::isRunning())
        (void)dataFolder();

    TerminationSignal termination;
    TavrinApp tavrin;
    // The bench windows and the file windows are built above the app, so the
    // app is lent them here.
    BenchWindowGroup windows(tavrin, BenchWindows::shared(),
                             LoginItem::launchedAtLogin(QApplication::arguments()) ? BenchWindowGroup::Launch::atLogin
                                                                                   : BenchWindowGroup::Launch::byUser);
    tavrin.setBenchWindows(windows.hooks());
    tavrin.setFileWindows(FileWindowGroup::install(tavrin, LooseFileWindows::shared()));
    termination.setQuit([&tavrin] { tavrin.quit(TavrinApp::QuitQuestions::skip); });
    QObject::connect(&guard, &SingleInstanceGuard::received, &tavrin,
                     [&tavrin](const QStringList& forwarded) { tavrin.open(forwarded); });
    tavrin.showFirstWindow();
    if (!requests.isEmpty())
        tavrin.open(requests);
    tavrin.keepDraftsAtExit();
    return termination.exec();
}
